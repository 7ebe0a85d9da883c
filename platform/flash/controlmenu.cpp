// The movie control's context menu and the player's about box.
#include "flash/controlwidget.h"
#include "flash/player.h"
#include "vcl/forms.h"
#include "vcl/modal.h"

#include <QMenu>
#include <QMessageBox>

namespace tirl::flash {

// This runs from Attach once the player exists. The menu is parented to this widget, and Detach
// deletes it before the control goes.
void ControlWidget::AttachMenu(Player* player)
{
    menu_ = new QMenu(this);
    QAction* stop = menu_->addAction(QStringLiteral("Stop all"));
    menu_->addSeparator();
    QAction* about = menu_->addAction(QStringLiteral("About the player"));
    // Each action only queues its work through Dispatch and does not run it in the signal handler.
    // The stop lambda keeps the player pointer by value, so the player has to stay alive as long
    // as the menu does.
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
    // AskSeam returning true means the request was handled there, and then no Qt message box
    // opens.
    tirl::vcl::ModalShowing showing(&box, tirl::vcl::ModalShowing::WindowGoes);
    box.exec();
}

} // namespace tirl::flash
