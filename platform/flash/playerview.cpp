#include "flash/playerview.h"

#include "flash/player.h"
#include "flash/playerviewpaint.h"

#include <QFontMetrics>
#include <QPainter>
#include <QSocketNotifier>
#include <sys/eventfd.h>
#include <unistd.h>

namespace tirl::flash {

namespace {

static_assert(kSlotCount == 20, "the view keeps one pad picture a slot");

// What the footer says of the device; nothing before the engine has opened it.
QString DeviceWord(const audio::Engine* engine)
{
    if (!engine)
        return QString();
    if (!engine->HasDevice())
        return QString::fromUtf8("No audio device \u2014 cannot sound");
    return QStringLiteral("%1 kHz  STEREO").arg(engine->Spec().rate / 1000.0, 0, 'g', 3);
}

std::uint64_t EngineChanges(const Player& player)
{
    const audio::Engine* engine = player.StartedEngine();
    return engine ? engine->ChangeCount() : 0;
}

} // namespace

PlayerView::PlayerView(Player* player, QWidget* parent) : QWidget(parent), player_(player)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // No timer: an idle program sleeps. The engine says when something changed, from its
    // own threads, through a counter that the GUI thread watches; so nothing but the counter
    // crosses threads.
    wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_ < 0)
        return;
    wakeNotifier_ = new QSocketNotifier(wake_, QSocketNotifier::Read, this);
    QObject::connect(wakeNotifier_, &QSocketNotifier::activated, this, [this] {
        std::uint64_t told = 0;
        if (::read(wake_, &told, sizeof told) == sizeof told)
            Poll();
    });
    player_->SetChangeWatch([fd = wake_] {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(fd, &one, sizeof one);
    });
}

PlayerView::~PlayerView()
{
    // Once this returns the engine calls the watch no more, so the counter can go.
    player_->SetChangeWatch(nullptr);
    delete wakeNotifier_;
    if (wake_ >= 0)
        ::close(wake_);
}

void PlayerView::SetHover(int slot)
{
    if (slot == hover_)
        return;
    hover_ = slot;
    update();
}

void PlayerView::SetMovieName(const QString& name)
{
    movieName_ = name;
    update();
}

void PlayerView::Poll()
{
    std::uint64_t e = EngineChanges(*player_);
    std::uint64_t r = player_->Revision();
    if (e == seenEngine_ && r == seenPlayer_)
        return;
    seenEngine_ = e;
    seenPlayer_ = r;
    update();
}

void PlayerView::showEvent(QShowEvent*)
{
    Poll();
}

QRect PlayerView::PadRect(int slot) const
{
    const int rows = 2, cols = kSlotCount / rows;
    const qreal padW = qreal(width() - 2 * kMargin - (cols - 1) * kGap) / cols;
    const qreal areaH = height() - kHeader - kFooter - 4;
    const qreal padH = (areaH - kGap) / rows;
    int row = slot / cols, col = slot % cols;
    qreal x = kMargin + col * (padW + kGap);
    qreal y = kHeader + 2 + row * (padH + kGap);
    return QRectF(x, y, padW, padH).toRect();
}

int PlayerView::SlotAtPoint(QPoint pt) const
{
    for (int i = 0; i < kSlotCount; ++i)
        if (PadRect(i).contains(pt))
            return i;
    return -1;
}

void PlayerView::paintEvent(QPaintEvent*)
{
    seenEngine_ = EngineChanges(*player_);
    seenPlayer_ = player_->Revision();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    PaintBody(p, rect(),
              HeaderLook{movieName_, player_->MasterVolume(), player_->SwitchOn(),
                         QString::fromStdString(player_->PreSwitch()).toUpper(),
                         QString::fromStdString(player_->PreVol())});
    for (int i = 0; i < kSlotCount; ++i)
        pads_.Paint(p, i, PadRect(i), LookOf(i), devicePixelRatioF(),
                    QString::fromLatin1(Player::KeyLabel(i)));
    // Footer: the device, or why nothing can sound. The engine finds a device that comes or
    // goes on its own; ChangeCount moves then, and the engine's change watch repaints this.
    const audio::Engine* engine = player_->StartedEngine();
    PaintFooter(p, QRectF(0, height() - kFooter, width(), kFooter), engine && !engine->HasDevice(),
                DeviceWord(engine));
    // The window is on the screen: now the engine may open the sound libraries and the device.
    if (!engine)
        QMetaObject::invokeMethod(
            this,
            [this] {
                player_->StartEngine();
                update();
            },
            Qt::QueuedConnection);
}

QString PlayerView::DeviceText() const
{
    return DeviceWord(&player_->Engine());
}

PadLook PlayerView::LookOf(int i) const
{
    const Slot& slot = player_->SlotAt(i);
    const audio::Engine* engine = player_->StartedEngine();
    const audio::SlotInfo info = engine ? engine->Info(i) : audio::SlotInfo{};
    PadLook look;
    const QRect box = PadRect(i);
    look.width = box.width();
    look.height = box.height();
    look.playing = info.playing;
    look.failed = slot.unresolved || info.status == audio::SlotStatus::Failed;
    look.empty = !look.failed && info.status == audio::SlotStatus::Empty;
    look.loading = info.status == audio::SlotStatus::Loading;
    look.hover = i == hover_ && !look.playing;
    look.volume = slot.volume;
    look.loop = slot.loop;

    QColor ledColour = look.failed ? kRed : (look.playing ? kGreen : (look.loading ? kAmber : kGreen));
    bool ledLit = look.failed || look.playing || look.loading;
    if (!ledLit && info.status == audio::SlotStatus::Ready)
        ledColour = kGreen.darker(170), ledLit = true;
    look.led = ledColour.rgba();
    look.ledLit = ledLit && !look.empty;

    // Name (without its extension, which shows as a tag below), or what is wrong.
    const QFont nameFont = NameFont();
    const qreal nameWidth = look.width - 1 - 6;
    QString name = QString::fromStdString(slot.name);
    if (int dot = name.lastIndexOf('.'); dot > 0 && name.size() - dot <= 5) {
        look.extension = name.mid(dot + 1).toUpper();
        name.truncate(dot);
    }
    if (look.empty && name.isEmpty())
        look.lines << QStringLiteral("empty");
    else if (look.failed)
        look.lines << QFontMetrics(nameFont).elidedText(name, Qt::ElideRight, int(nameWidth));
    else
        look.lines = NameLines(name, nameFont, int(nameWidth));
    look.note = look.failed ? QStringLiteral("can't play")
                            : (look.loading ? QString::fromUtf8("loading\u2026") : QString());
    return look;
}

} // namespace tirl::flash
