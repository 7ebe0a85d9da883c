/*
 * Draws the movie control's face: a dark gradient with the loaded movie's name, or "No movie" in
 * grey. Once Attach has run, a PlayerView child covers the whole area, and it is shown only while
 * ShowMovie says the movie has started. Mouse and key input that MessageWidget turns into messages
 * goes to the control through Send. Before Attach, ShowMovie only stores the name and repaints.
 * Detach frees the menu and the view and cuts the link to the control, after which input goes
 * nowhere.
 */
#include "flash/controlwidget.h"

#include "flash/player.h"
#include "flash/playerview.h"
#include "flash/shockwaveflash.h"
#include "vcl/forms.h"
#include "vcl/modal.h"

#include <QLinearGradient>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>

namespace tirl::flash {

ControlWidget::ControlWidget(TShockwaveFlash* control) : control_(control)
{
    // paintEvent fills the whole rectangle, so Qt does not need to clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ControlWidget::Attach(Player* player)
{
    view_ = new PlayerView(player, this);
    // The view takes no mouse input and no focus, so clicks and keys still reach this widget and
    // go out as messages.
    view_->setAttribute(Qt::WA_TransparentForMouseEvents);
    view_->setFocusPolicy(Qt::NoFocus);
    view_->setGeometry(rect());
    // It stays hidden until ShowMovie reports that the movie started.
    view_->hide();
    AttachMenu(player);
}

void ControlWidget::Detach()
{
    delete menu_;
    menu_ = nullptr;
    delete view_;
    view_ = nullptr;
    // From here on Send drops every message, because control_ is null.
    control_ = nullptr;
}

void ControlWidget::ShowMovie(const QString& name, bool started)
{
    movieName_ = name;
    if (view_) {
        view_->SetMovieName(name);
        view_->setVisible(started);
    }
    update();
}

void ControlWidget::paintEvent(QPaintEvent*)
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
    // The text box is 12 px in from each side, so the elided width is the widget width minus 24.
    p.drawText(rect().adjusted(12, 0, -12, 0), Qt::AlignCenter,
               p.fontMetrics().elidedText(text, Qt::ElideMiddle, width() - 24));
}

void ControlWidget::resizeEvent(QResizeEvent*)
{
    if (view_)
        view_->setGeometry(rect());
}

void ControlWidget::leaveEvent(QEvent*)
{
    if (view_)
        view_->SetHover(-1);
}

void ControlWidget::Send(unsigned msg, std::uintptr_t w, std::intptr_t l)
{
    // Send works on this copy of control_, so nothing is sent once Detach has cleared it.
    TShockwaveFlash* c = control_;
    if (c)
        tirl::vcl::Dispatch([&] { c->Perform(msg, w, l); });
}

void ControlWidget::AttachMenu(Player* player)
{
    menu_ = new QMenu(this);
    QAction* stop = menu_->addAction(QStringLiteral("Stop all"));
    menu_->addSeparator();
    QAction* about = menu_->addAction(QStringLiteral("About the player"));
    QObject::connect(stop, &QAction::triggered, this,
                     [player] { tirl::vcl::Dispatch([player] { player->StopAll(); }); });
    QObject::connect(about, &QAction::triggered, this,
                     [this] { tirl::vcl::Dispatch([this] { ShowAbout(); }); });
}

void ControlWidget::ShowAbout()
{
    const QString caption = QStringLiteral("About the player");
    const QString text = QStringLiteral("TIRL player interface\n\nPlays the twenty key slots: click a pad or "
                                        "press its key (0-9, A S D F G H J K L ;).");
    tirl::vcl::ModalRequest req;
    req.kind = tirl::vcl::ModalKind::Message;
    req.caption = caption.toStdString();
    req.text = text.toStdString();
    if (tirl::vcl::AskSeam(req))
        return;
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, window());
    tirl::vcl::ModalShowing showing(&box, tirl::vcl::ModalShowing::WindowGoes);
    box.exec();
}

} // namespace tirl::flash
