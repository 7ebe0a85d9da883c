#include "flash/shockwaveflash.h"

#include "flash/movietrace.h"
#include "flash/player.h"
#include "flash/player_view.h"
#include "vcl/forms.h"
#include "vcl/modal.h"
#include "win/files.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

namespace tirl::flash {

namespace {

constexpr std::uintptr_t MK_LBUTTON = 0x0001;
constexpr std::uintptr_t MK_RBUTTON = 0x0002;
constexpr std::uintptr_t MK_SHIFT = 0x0004;
constexpr std::uintptr_t MK_CONTROL = 0x0008;
constexpr std::uintptr_t MK_MBUTTON = 0x0010;

std::uintptr_t MouseKeys(const QMouseEvent* e)
{
    std::uintptr_t k = 0;
    if (e->buttons() & Qt::LeftButton)
        k |= MK_LBUTTON;
    if (e->buttons() & Qt::RightButton)
        k |= MK_RBUTTON;
    if (e->buttons() & Qt::MiddleButton)
        k |= MK_MBUTTON;
    if (e->modifiers() & Qt::ShiftModifier)
        k |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier)
        k |= MK_CONTROL;
    return k;
}

// The Windows virtual-key code of a Qt key, or 0 for keys the player has no use for.
unsigned VirtualKey(int key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return unsigned('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return unsigned('A' + (key - Qt::Key_A));
    switch (key) {
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        return 0xBA; // VK_OEM_1
    case Qt::Key_Space:
        return 0x20;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 0x0D;
    case Qt::Key_Escape:
        return 0x1B;
    case Qt::Key_Backspace:
        return 0x08;
    case Qt::Key_Left:
        return 0x25;
    case Qt::Key_Up:
        return 0x26;
    case Qt::Key_Right:
        return 0x27;
    case Qt::Key_Down:
        return 0x28;
    case Qt::Key_Shift:
        return 0x10;
    case Qt::Key_Control:
        return 0x11;
    case Qt::Key_Alt:
        return 0x12;
    default:
        break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return unsigned(0x70 + (key - Qt::Key_F1));
    return 0;
}

int LoX(std::intptr_t l)
{
    return static_cast<std::int16_t>(l & 0xFFFF);
}
int HiY(std::intptr_t l)
{
    return static_cast<std::int16_t>((l >> 16) & 0xFFFF);
}

constexpr std::intptr_t kKeyWasDown = std::intptr_t(1) << 30;  // lParam bit: an auto-repeat
constexpr std::intptr_t kKeyReleased = std::intptr_t(1) << 31; // lParam bit: key up

std::function<void(const std::string&)>& Observer()
{
    static std::function<void(const std::string&)> o;
    return o;
}

std::function<bool(const std::string&)>& Failure()
{
    static std::function<bool(const std::string&)> f;
    return f;
}

} // namespace

// The control's window: the loaded movie's name until Play(), then the player's face on top.
// All mouse and keyboard input becomes window messages for the control's window procedure.
class ControlWidget : public QWidget
{
public:
    explicit ControlWidget(TShockwaveFlash* control) : control_(control)
    {
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void Attach(Player* player)
    {
        view_ = new PlayerView(player, this);
        view_->setAttribute(Qt::WA_TransparentForMouseEvents);
        view_->setFocusPolicy(Qt::NoFocus);
        view_->setGeometry(rect());
        view_->hide();
        menu_ = new QMenu(this);
        QAction* stop = menu_->addAction(QStringLiteral("Stop all"));
        menu_->addSeparator();
        QAction* about = menu_->addAction(QStringLiteral("About the player"));
        QObject::connect(stop, &QAction::triggered, this,
                         [player] { tirl::vcl::Dispatch([player] { player->StopAll(); }); });
        QObject::connect(about, &QAction::triggered, this,
                         [this] { tirl::vcl::Dispatch([this] { ShowAbout(); }); });
    }

    // Before the control's members go: nothing may reach them from here on.
    void Detach()
    {
        delete menu_;
        menu_ = nullptr;
        delete view_;
        view_ = nullptr;
        control_ = nullptr;
    }

    PlayerView* View() const { return view_; }
    QMenu* Menu() const { return menu_; }

    void ShowMovie(const QString& name, bool started)
    {
        movieName_ = name;
        if (view_) {
            view_->SetMovieName(name);
            view_->setVisible(started);
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient bg(0, 0, 0, height());
        bg.setColorAt(0, QColor(0x22, 0x24, 0x29));
        bg.setColorAt(1, QColor(0x12, 0x13, 0x16));
        p.fillRect(rect(), bg);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(13);
        p.setFont(f);
        p.setPen(movieName_.isEmpty() ? QColor(0x70, 0x74, 0x7c) : QColor(0xd8, 0xdb, 0xe0));
        QString text = movieName_.isEmpty() ? QStringLiteral("No movie") : movieName_;
        p.drawText(rect().adjusted(12, 0, -12, 0), Qt::AlignCenter,
                   p.fontMetrics().elidedText(text, Qt::ElideMiddle, width() - 24));
    }

    void resizeEvent(QResizeEvent*) override
    {
        if (view_)
            view_->setGeometry(rect());
    }

    void mousePressEvent(QMouseEvent* e) override { Mouse(e, 513, 516); }
    void mouseReleaseEvent(QMouseEvent* e) override { Mouse(e, 514, 517); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { Mouse(e, 515, 518); }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        QPoint pt = e->position().toPoint();
        Send(WM_MOUSEMOVE, MouseKeys(e), MAKELPARAM(pt.x(), pt.y()));
    }
    void leaveEvent(QEvent*) override
    {
        if (view_)
            view_->SetHover(-1);
    }

    // Alt combinations are system keys (Alt+F4 and the like): they belong to the window.
    static unsigned KeyOf(const QKeyEvent* e)
    {
        return (e->modifiers() & Qt::AltModifier) ? 0 : VirtualKey(e->key());
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        unsigned vk = KeyOf(e);
        if (!vk) {
            QWidget::keyPressEvent(e);
            return;
        }
        std::intptr_t l = 1 | (std::intptr_t(e->nativeScanCode() & 0xFF) << 16);
        if (e->isAutoRepeat())
            l |= kKeyWasDown;
        Send(WM_KEYDOWN, vk, l);
    }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        unsigned vk = KeyOf(e);
        // Held keys repeat as key downs only, as on Windows.
        if (!vk || e->isAutoRepeat()) {
            QWidget::keyReleaseEvent(e);
            return;
        }
        Send(WM_KEYUP, vk,
             1 | (std::intptr_t(e->nativeScanCode() & 0xFF) << 16) | kKeyWasDown | kKeyReleased);
    }

private:
    void Mouse(QMouseEvent* e, unsigned left, unsigned right)
    {
        QPoint pt = e->position().toPoint();
        unsigned msg = e->button() == Qt::LeftButton ? left : e->button() == Qt::RightButton ? right : 0;
        if (msg)
            Send(msg, MouseKeys(e), MAKELPARAM(pt.x(), pt.y()));
    }

    void Send(unsigned msg, std::uintptr_t w, std::intptr_t l)
    {
        TShockwaveFlash* c = control_;
        if (c)
            tirl::vcl::Dispatch([&] { c->Perform(msg, w, l); });
    }

    void ShowAbout()
    {
        const QString caption = QStringLiteral("About the player");
        const QString text =
            QStringLiteral("TIRL player interface\n\nPlays the twenty key slots: click a pad or "
                           "press its key (0-9, A S D F G H J K L ;).");
        using tirl::vcl::ModalSeam;
        if (ModalSeam::Installed()) {
            tirl::vcl::ModalRequest req;
            req.kind = tirl::vcl::ModalKind::Message;
            req.caption = caption.toStdString();
            req.text = text.toStdString();
            ModalSeam::Take(req);
            return;
        }
        QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, window());
        const void* saved = Application ? Application->BeginModal(&box) : nullptr;
        box.exec();
        if (Application)
            Application->EndModal(saved);
    }

    TShockwaveFlash* control_;
    PlayerView* view_ = nullptr;
    QMenu* menu_ = nullptr;
    QString movieName_;
};

} // namespace tirl::flash

using tirl::flash::ControlWidget;
using tirl::flash::Player;

TShockwaveFlash::TShockwaveFlash(TComponent* AOwner)
    : TWinControl(AOwner, new ControlWidget(this)), player_(std::make_unique<Player>())
{
    view_ = static_cast<ControlWidget*>(Widget());
    view_->Attach(player_.get());
    view_->ShowMovie(QString(), false);
    WindowProc = [this](TMessage& m) { DefaultWindowProc(m); };
}

TShockwaveFlash::~TShockwaveFlash()
{
    // The widget outlives this object's members (the base deletes it); cut it loose first.
    view_->Detach();
}

WideString TShockwaveFlash::Movie() const
{
    Record("get", "Movie", FromWide(movie_));
    return movie_;
}

void TShockwaveFlash::SetMovie(const WideString& path)
{
    const std::string text = FromWide(path);
    Record("set", "Movie", text);
    movie_ = path;
    // Loading a movie ends the one that ran; its slots go with it.
    player_->ClearSlots();
    playing_ = false;
    loadedName_.clear();
    if (FileExists(text)) {
        auto cut = text.find_last_of("\\/");
        loadedName_ = cut == std::string::npos ? text : text.substr(cut + 1);
    }
    view_->ShowMovie(QString::fromStdString(loadedName_), false);
}

void TShockwaveFlash::SetMenu(bool menu)
{
    Record("set", "Menu", menu ? "true" : "false");
    menu_ = menu;
}

void TShockwaveFlash::SetLoop(bool loop)
{
    Record("set", "Loop", loop ? "true" : "false");
    loop_ = loop;
}

void TShockwaveFlash::Play()
{
    Record("call", "Play", "");
    if (loadedName_.empty())
        return;
    playing_ = true;
    view_->ShowMovie(QString::fromStdString(loadedName_), true);
}

void TShockwaveFlash::SetVariable(const WideString& name, const WideString& value)
{
    const std::string n = FromWide(name), v = FromWide(value);
    Record("var", n, v);
    player_->SetVariable(n, v);
}

void TShockwaveFlash::DefaultWindowProc(TMessage& message)
{
    message.Result = 0;
    const int x = tirl::flash::LoX(message.LParam), y = tirl::flash::HiY(message.LParam);
    tirl::flash::PlayerView* face = view_->View();
    switch (message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: // the second press of a quick double click
        if (playing_ && face)
            player_->Press(face->SlotAtPoint(QPoint(x, y)));
        break;
    case WM_MOUSEMOVE:
        if (playing_ && face)
            face->SetHover(face->SlotAtPoint(QPoint(x, y)));
        break;
    case WM_KEYDOWN:
        if (playing_ && !(message.LParam & tirl::flash::kKeyWasDown))
            player_->Press(Player::SlotForKey(unsigned(message.WParam)));
        break;
    case WM_RBUTTONDOWN:
        if (menu_)
            ShowContextMenu(x, y);
        break;
    default:
        break;
    }
}

std::intptr_t TShockwaveFlash::Perform(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    TMessage m;
    m.Msg = msg;
    m.WParam = wParam;
    m.LParam = lParam;
    if (WindowProc)
        WindowProc(m);
    else
        DefaultWindowProc(m);
    return m.Result;
}

void TShockwaveFlash::ShowContextMenu(int x, int y)
{
    // Opened without a loop of its own, so the caller of the message goes on at once.
    if (QMenu* menu = view_->Menu())
        menu->popup(view_->mapToGlobal(QPoint(x, y)));
}

bool TShockwaveFlash::ContextMenuOpenForTesting() const
{
    QMenu* menu = view_->Menu();
    return menu && menu->isVisible();
}

void TShockwaveFlash::SetCallObserver(std::function<void(const std::string& line)> observer)
{
    tirl::flash::Observer() = std::move(observer);
}

void TShockwaveFlash::SetFailureForTesting(std::function<bool(const std::string& line)> fails)
{
    tirl::flash::Failure() = std::move(fails);
}

std::string TShockwaveFlash::TraceLine(const std::string& kind, const std::string& name,
                                       const std::string& value)
{
    return tirl::flash::TraceLine(kind, name, value);
}

void TShockwaveFlash::Record(const std::string& kind, const std::string& name, const std::string& value) const
{
    const std::string line = TraceLine(kind, name, value);
    tirl::flash::AppendTrace(line);
    if (auto& observe = tirl::flash::Observer())
        observe(line);
    if (auto& fails = tirl::flash::Failure(); fails && fails(line))
        throw EOleException("The movie control could not carry out " + kind + " " + name);
}
