#include "vcl/forms.h"

#include "vcl/formframe.h"
#include "vcl/messagebox.h"
#include "vcl/modal.h"
#include "vcl/qtconvert.h"
#include "vcl/sessionend.h"
#include "win/files.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <set>

TApplication* Application = nullptr;

namespace tirl::vcl {
bool Dispatch(const std::function<void()>& handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        if (Application)
            Application->ShowException(e);
        else
            std::fprintf(stderr, "%s\n", e.what());
    } catch (...) {
        Exception e("Unknown error");
        if (Application)
            Application->ShowException(e);
    }
    return false;
}
} // namespace tirl::vcl

// ---------------------------------------------------------------------------------------
// The frame window

TFormFrame::TFormFrame(TForm* form) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), form_(form)
{
    setAttribute(Qt::WA_StyledBackground, true);
    setObjectName("skinFrame");
    title_ = new QWidget(this);
    title_->setObjectName("skinTitleBar");
    title_->setAttribute(Qt::WA_StyledBackground, true);
    caption_ = new QLabel(title_);
    caption_->setObjectName("skinCaption");
    icon_ = new QLabel(title_);
    icon_->setObjectName("skinWindowIcon");
    icon_->setFixedSize(16, 16);
    auto makeButton = [this](const char* name, const char* text, const QString& tip) {
        auto* b = new QToolButton(title_);
        b->setObjectName(name);
        b->setText(QString::fromUtf8(text));
        b->setToolTip(tip);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(true);
        return b;
    };
    minimize_ = makeButton("skinMinimizeButton", "\u2013", "Minimize");
    tray_ = makeButton("skinTrayButton", "\u25BE", "Minimize to tray");
    close_ = makeButton("skinCloseButton", "\u2715", "Close");
    auto* row = new QHBoxLayout(title_);
    row->setContentsMargins(8, 0, 4, 0);
    row->setSpacing(2);
    row->addWidget(icon_);
    row->addWidget(caption_, 1);
    row->addWidget(minimize_);
    row->addWidget(tray_);
    row->addWidget(close_);
    client_ = new QWidget(this);
    client_->setObjectName("skinClient");
    title_->installEventFilter(this);
    caption_->installEventFilter(this);

    connect(close_, &QToolButton::clicked, this, [this] { RequestClose(); });
    connect(minimize_, &QToolButton::clicked, this,
            [this] { tirl::vcl::Dispatch([this] { form_->Minimize(); }); });
    connect(tray_, &QToolButton::clicked, this, [this] {
        if (onTrayButton)
            tirl::vcl::Dispatch(onTrayButton);
        else
            tirl::vcl::Dispatch([this] { form_->Minimize(); });
    });
    ApplyStyle(style_);
}

void TFormFrame::ApplyStyle(const TFrameStyle& s)
{
    style_ = s;
    close_->setVisible(s.closeButton);
    minimize_->setVisible(s.minimizeButton);
    tray_->setVisible(s.trayButton);
    icon_->setVisible(s.windowMenuIcon);
    icon_->setPixmap(windowIcon().pixmap(16, 16));
    setProperty("toolWindow", s.toolWindow);
    style()->unpolish(this);
    style()->polish(this);
    Layout();
}

void TFormFrame::SetCaption(const QString& text)
{
    caption_->setText(text);
    setWindowTitle(text);
}

void TFormFrame::Layout()
{
    const int b = style_.border;
    title_->setGeometry(b, b, std::max(0, width() - 2 * b), style_.titleHeight);
    client_->setGeometry(b, b + style_.titleHeight, std::max(0, width() - 2 * b),
                         std::max(0, height() - 2 * b - style_.titleHeight));
}

void TFormFrame::RequestClose()
{
    tirl::vcl::Dispatch([this] { form_->Close(); });
}

void TFormFrame::closeEvent(QCloseEvent* e)
{
    // The form hides itself when its close goes through; a close that fails keeps it.
    e->ignore();
    RequestClose();
}

void TFormFrame::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F4 && (e->modifiers() & Qt::AltModifier)) {
        RequestClose();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter presses the focused button, else the default button.
        QWidget* f = QApplication::focusWidget();
        if (f && isAncestorOf(f) && f->property("tirlButton").toBool()) {
            auto* c = static_cast<TControl*>(f->property("tirlControl").value<void*>());
            if (c) {
                tirl::vcl::Dispatch([c] { c->Click(); });
                return;
            }
        }
        if (form_->DefaultButton && form_->DefaultButton->Enabled() && form_->DefaultButton->Visible()) {
            TWinControl* d = form_->DefaultButton;
            tirl::vcl::Dispatch([d] { d->Click(); });
            return;
        }
    }
    if (e->key() == Qt::Key_Escape)
        return; // no button is a cancel button
    QWidget::keyPressEvent(e);
}

bool TFormFrame::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate && Application)
        Application->FocusEntered(form_);
    return QWidget::event(e);
}

void TFormFrame::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    if (isVisible() && !isMinimized())
        form_->bounds_ = Bounds(x(), y(), form_->Width(), form_->Height());
}

void TFormFrame::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Layout();
    if (width() != form_->Width() || height() != form_->Height()) {
        if (isVisible() && !isMinimized()) {
            form_->bounds_ = Bounds(form_->Left(), form_->Top(), width(), height());
            form_->Realign();
        }
    }
}

bool TFormFrame::eventFilter(QObject* o, QEvent* e)
{
    if (o == title_ || o == caption_) {
        if (e->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() == Qt::LeftButton) {
                dragging_ = true;
                dragOffset_ = m->globalPosition().toPoint() - frameGeometry().topLeft();
                return true;
            }
        } else if (e->type() == QEvent::MouseMove && dragging_) {
            auto* m = static_cast<QMouseEvent*>(e);
            QPoint p = m->globalPosition().toPoint() - dragOffset_;
            form_->SetBounds(p.x(), p.y(), form_->Width(), form_->Height());
            return true;
        } else if (e->type() == QEvent::MouseButtonRelease && dragging_) {
            dragging_ = false;
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

// ---------------------------------------------------------------------------------------
// TForm

namespace {
std::set<const void*>& LiveForms()
{
    static std::set<const void*> forms;
    return forms;
}
} // namespace

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner, new TFormFrame(this))
{
    frame_ = static_cast<TFormFrame*>(Widget());
    LiveForms().insert(this);
    Font = TFont{};
    SetColor(clBtnFace);
    // Owned forms stay above their owner.
    if (auto* ownerForm = dynamic_cast<TForm*>(AOwner)) {
        frame_->setParent(ownerForm->Widget(), frame_->windowFlags());
    }
}

TForm::~TForm()
{
    LiveForms().erase(this);
    if (Application)
        Application->WindowDestroyed(this);
    if (Application && Application->MainForm() == this)
        Application->SetMainForm(nullptr);
    DestroyComponents();
}

void TForm::SetCaption(const String& c)
{
    TControl::SetCaption(c);
    frame_->SetCaption(QString::fromStdString(c));
}

int TForm::ClientWidthFor(int outerWidth) const { return std::max(0, outerWidth - 2 * Frame.border); }
int TForm::ClientHeightFor(int outerHeight) const
{
    return std::max(0, outerHeight - 2 * Frame.border - Frame.titleHeight);
}

void TForm::SetClientWidth(int w) { SetWidth(w + 2 * Frame.border); }
void TForm::SetClientHeight(int h) { SetHeight(h + 2 * Frame.border + Frame.titleHeight); }
void TForm::SetClientSize(int w, int h)
{
    SetBounds(Left(), Top(), w + 2 * Frame.border, h + 2 * Frame.border + Frame.titleHeight);
}

void TForm::ApplyFrame()
{
    int cw = ClientWidth(), ch = ClientHeight();
    frame_->ApplyStyle(Frame);
    SetClientSize(cw, ch);
}

namespace {
// The narrowest frame that still shows its caption and buttons.
constexpr int kMinTitleWidth = 112;

// Where a window can stand, as Windows keeps it: the outer size between the frame with its
// title bar and the available area of its screen, and the whole window on that area, so a
// stored place or size from another screen (or a damaged file) still gives a usable window.
QRect ReachableBounds(int left, int top, int width, int height, const TFrameStyle& frame)
{
    const QPoint centre(SaturateInt(static_cast<long long>(left) + std::max(0, width) / 2),
                        SaturateInt(static_cast<long long>(top) + std::max(0, height) / 2));
    QScreen* screen = QGuiApplication::screenAt(centre);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int minWidth = std::min(area.width(), 2 * frame.border + kMinTitleWidth);
    const int minHeight = std::min(area.height(), 2 * frame.border + frame.titleHeight);
    const int w = std::clamp(width, minWidth, area.width());
    const int h = std::clamp(height, minHeight, area.height());
    return QRect(std::clamp(left, area.left(), area.left() + area.width() - w),
                 std::clamp(top, area.top(), area.top() + area.height() - h), w, h);
}
} // namespace

TRect TForm::AdjustedClientRect() const { return {0, 0, ClientWidth(), ClientHeight()}; }
QWidget* TForm::ClientWidget() const { return frame_->Client(); }

void TForm::SetBounds(int left, int top, int width, int height)
{
    const QRect place = ReachableBounds(left, top, width, height, Frame);
    TRect r = Bounds(place.x(), place.y(), place.width(), place.height());
    bool resized = r.Width() != bounds_.Width() || r.Height() != bounds_.Height();
    bounds_ = r;
    frame_->setGeometry(r.Left, r.Top, r.Width(), r.Height());
    if (resized)
        Realign();
}

void TForm::SetColor(TColor c)
{
    TControl::SetColor(c);
    QPalette pal = frame_->Client()->palette();
    pal.setColor(QPalette::Window, tirl::vcl::ToQColor(c));
    frame_->Client()->setAutoFillBackground(true);
    frame_->Client()->setPalette(pal);
}

void TForm::PlaceOnShow()
{
    if (placed_)
        return;
    placed_ = true;
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    QRect target;
    switch (Position) {
    case poDesktopCenter:
    case poScreenCenter: target = area; break;
    case poMainFormCenter:
        if (Application && Application->MainForm() && Application->MainForm() != this &&
            Application->MainForm()->Visible())
            target = Application->MainForm()->Widget()->geometry();
        else
            target = area;
        break;
    case poDesigned: return;
    }
    SetBounds(target.x() + (target.width() - Width()) / 2, target.y() + (target.height() - Height()) / 2, Width(),
              Height());
}

void TForm::SetVisible(bool v)
{
    TControl::SetVisible(v);
    if (v) {
        PlaceOnShow();
        frame_->setGeometry(Left(), Top(), Width(), Height());
        frame_->show();
    } else {
        frame_->hide();
    }
}

namespace {
TWinControl* FirstInTabOrder(TWinControl* parent)
{
    std::vector<TControl*> children;
    for (int i = 0; i < parent->ControlCount(); ++i)
        children.push_back(parent->Controls(i));
    std::stable_sort(children.begin(), children.end(), [](TControl* a, TControl* b) {
        auto key = [](TControl* c) { return c->TabOrder() < 0 ? 1 << 20 : c->TabOrder(); };
        return key(a) < key(b);
    });
    for (TControl* c : children) {
        auto* w = dynamic_cast<TWinControl*>(c);
        if (!w || !w->Visible() || !w->Enabled())
            continue;
        QWidget* q = w->Widget()->focusProxy() ? w->Widget()->focusProxy() : w->Widget();
        if (w->TabStop && (q->focusPolicy() & Qt::TabFocus))
            return w;
        if (TWinControl* inner = FirstInTabOrder(w))
            return inner;
    }
    return nullptr;
}
} // namespace

void TForm::FocusFirstControl()
{
    if (TWinControl* first = FirstInTabOrder(this))
        first->SetFocus();
}

void TForm::BringToFront()
{
    if (QGuiApplication::platformName() != "offscreen")
        frame_->raise();
    frame_->activateWindow();
}

void TForm::DoCreate()
{
    Realign();
    if (OnCreate)
        tirl::vcl::Dispatch([this] { OnCreate(this); });
}

void TForm::Minimize() { frame_->showMinimized(); }

void TForm::Close()
{
    if (modal_) {
        modalResult_ = mrCancel;
        return;
    }
    TCloseAction action = caHide;
    if (OnClose)
        OnClose(this, action); // an error abandons the close
    if (action == caNone)
        return;
    if (Application && Application->MainForm() == this) {
        Hide();
        Application->Terminate();
        return;
    }
    Hide();
}

TModalResult TForm::ShowModal()
{
    using tirl::vcl::ModalKind;
    using tirl::vcl::ModalRequest;
    using tirl::vcl::ModalSeam;
    using tirl::vcl::TestClock;

    FocusFirstControl();
    const void* saved = Application ? Application->BeginModal(this) : nullptr;
    modal_ = true;
    modalResult_ = mrNone;
    frame_->setWindowModality(Qt::ApplicationModal);
    TControl::SetVisible(true);
    PlaceOnShow();
    frame_->setGeometry(Left(), Top(), Width(), Height());
    frame_->show();
    if (QGuiApplication::platformName() != "offscreen")
        frame_->raise();
    frame_->activateWindow();

    auto runLoop = [this](bool testClock) {
        QElapsedTimer clock;
        clock.start();
        bool forced = false; // the loop's own end, which OnClose cannot refuse
        // As the class library does, a result ends the showing only when OnClose lets it;
        // an error there keeps the form open.
        auto ended = [this, &forced] {
            if (modalResult_ == mrNone)
                return false;
            if (forced || !OnClose)
                return true;
            TCloseAction action = caHide;
            if (tirl::vcl::Dispatch([&] { OnClose(this, action); }) && action != caNone)
                return true;
            modalResult_ = mrNone;
            return false;
        };
        while (!ended()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (ended())
                break;
            if (ModalSeam::Installed()) {
                if (testClock) {
                    if (!TestClock::AdvanceToNext()) {
                        ModalSeam::Unexpected("modal form '" + Caption() + "' waits, and no timer runs");
                        modalResult_ = mrCancel;
                        forced = true;
                    }
                } else if (clock.elapsed() > ModalSeam::RealTimeLimitMs) {
                    ModalSeam::Unexpected("modal form '" + Caption() + "' did not end in time");
                    modalResult_ = mrCancel;
                    forced = true;
                } else {
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
                }
            } else {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
            if (Application && Application->Terminated()) {
                if (modalResult_ == mrNone)
                    modalResult_ = mrCancel;
                forced = true;
            }
        }
    };

    if (ModalSeam::Installed()) {
        ModalRequest req;
        req.kind = ModalKind::Form;
        req.form = this;
        req.caption = Caption();
        if (auto* o = dynamic_cast<TForm*>(Owner()))
            req.owner = o->Caption();
        int r = ModalSeam::Take(req);
        if (r == tirl::vcl::kRunModal)
            runLoop(TestClock::Enabled());
        else if (r != mrNone)
            modalResult_ = r;
        else if (modalResult_ == mrNone) {
            ModalSeam::Unexpected("the answer left modal form '" + Caption() + "' open");
            modalResult_ = mrCancel;
        }
    } else {
        runLoop(false);
    }

    TModalResult result = modalResult_;
    modal_ = false;
    if (Application)
        Application->EndModal(saved);
    frame_->hide();
    frame_->setWindowModality(Qt::NonModal);
    TControl::SetVisible(false);
    return result;
}

// ---------------------------------------------------------------------------------------
// TApplication

struct TApplication::Impl
{
    std::unique_ptr<QApplication> ownApp;
    bool running = false;
};

TApplication::TApplication(int& argc, char** argv) : TComponent(nullptr), impl_(std::make_unique<Impl>())
{
    if (!QApplication::instance())
        impl_->ownApp = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // The windows' font, in the metric-compatible face of this machine.
    QApplication::setFont(tirl::vcl::WindowFont());
    Application = this;
}

TApplication::~TApplication()
{
    DestroyComponents();
    if (Application == this)
        Application = nullptr;
}

String TApplication::ExeName() const { return tirl::win::ModuleFileName(); }

void TApplication::Initialize()
{
    tirl::vcl::WatchSessionEnd([this] { EndSession(); });
}

void TApplication::EndSession()
{
    if (endingSession_)
        return;
    endingSession_ = true;
    if (OnSessionEnd)
        tirl::vcl::Dispatch([this] { OnSessionEnd(this); });
    Terminate();
    // Before the message loop runs (a message shown while the main form is created), the
    // box's own loop has to end too.
    if (!impl_->running && QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

void TApplication::Run()
{
    if (!mainForm_ || terminated_)
        return;
    mainForm_->Show();
    mainForm_->BringToFront();
    impl_->running = true;
    if (!terminated_)
        QApplication::exec();
    impl_->running = false;
}

void TApplication::Terminate()
{
    terminated_ = true;
    if (impl_->running)
        QCoreApplication::exit(0);
}

void TApplication::ProcessMessages() { QCoreApplication::processEvents(); }

String TApplication::ErrorBoxText(const String& message)
{
    String text = message;
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

void TApplication::ShowException(const std::exception& e)
{
    using tirl::vcl::ModalSeam;
    String text = ErrorBoxText(e.what());
    if (endingSession_) {
        std::fprintf(stderr, "%s: %s\n", Title.c_str(), text.c_str());
        return;
    }
    if (ModalSeam::Installed()) {
        tirl::vcl::ModalRequest req;
        req.kind = tirl::vcl::ModalKind::ErrorBox;
        req.caption = Title;
        req.text = text;
        ModalSeam::Take(req);
        return;
    }
    // In the program's own frame with the main window's look, not the window manager's.
    tirl::vcl::ShowFramedBox(Title, tirl::vcl::BoxIcon::Error, text, mbOK, [this](TForm& box) {
        if (!mainForm_)
            return;
        box.Widget()->setWindowIcon(mainForm_->Widget()->windowIcon());
        box.Widget()->setStyleSheet(mainForm_->Widget()->styleSheet());
    });
}

TForm* TApplication::ActiveForm() const
{
    if (record_ && LiveForms().count(record_))
        return static_cast<TForm*>(const_cast<void*>(record_));
    return nullptr;
}

void TApplication::FocusEntered(const void* window)
{
    if (window == record_)
        return;
    // While a window is shown modally the others are disabled: no focus comes into them.
    if (window && !modal_.empty() && window != modal_.back())
        return;
    if (TForm* old = ActiveForm()) {
        if (old->OnDeactivate)
            tirl::vcl::Dispatch([old] { old->OnDeactivate(old); });
    }
    record_ = window;
    if (window && LiveForms().count(window)) {
        auto* f = static_cast<TForm*>(const_cast<void*>(window));
        if (f->OnActivate)
            tirl::vcl::Dispatch([f] { f->OnActivate(f); });
    }
}

void TApplication::WindowDestroyed(const void* window)
{
    if (record_ == window)
        record_ = nullptr;
}

const void* TApplication::BeginModal(const void* window)
{
    const void* saved = record_;
    modal_.push_back(window);
    FocusEntered(window);
    return saved;
}

void TApplication::EndModal(const void* saved)
{
    if (!modal_.empty())
        modal_.pop_back();
    record_ = saved;
}
