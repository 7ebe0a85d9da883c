/*
 * Gives a form its skinned frame and its minimise-to-tray behaviour. When the owner is a TForm it
 * becomes the form, and the constructor wires the frame's tray button to HideToTray. Each setter
 * stores its value and calls Apply, which copies the form's current frame style, overwrites the
 * fields this component controls and sets the style back. HideToTray hides the frame window and
 * shows a tray icon made on first use. The icon's double click and context menu come back through
 * queued calls to TrayDoubleClick and TrayMenu, both of which end in RestoreFromTray, and the Tray
 * record holds the shared state: the hidden flag and the icon.
 */
#include "skin/skinform.h"

#include "vcl/formframe.h"
#include "vcl/qtconvert.h"

#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>

namespace {
// Set by SetTrayAvailableForTesting: 0 or 1 forces the answer of TrayAvailable, and any negative
// value asks the desktop.
int g_trayOverride = -1;

bool TrayAvailable()
{
    if (g_trayOverride >= 0)
        return g_trayOverride == 1;
    return QSystemTrayIcon::isSystemTrayAvailable();
}

// Draws the 32-pixel icon used by both the frame window and the tray: an outlined rounded square
// with a bold "T" centred on it.
QIcon ProgramIcon()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xF5, 0xA6, 0x23));
    p.setPen(QPen(QColor(0x8A, 0x4B, 0x08), 2));
    p.drawRoundedRect(QRectF(2, 2, 28, 28), 6, 6);
    p.setPen(QColor(0x3A, 0x1E, 0x00));
    p.setFont(tirl::vcl::ToQFont(TFont{.Height = 14, .Style = fsBold}));
    p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, "T");
    return QIcon(pm);
}
} // namespace

struct TSeSkinForm::Tray
{
    std::unique_ptr<QSystemTrayIcon> icon;
    bool hidden = false;
};

TSeSkinForm::TSeSkinForm(TComponent* AOwner)
    : TComponent(AOwner), form_(dynamic_cast<TForm*>(AOwner)), tray_(std::make_unique<Tray>())
{
    // With an owner that is not a form, form_ is null, so Apply and HideToTray return early. The
    // window then never becomes hidden, so the other tray methods do nothing either.
    if (form_) {
        form_->FrameWindow()->onTrayButton = [this] { HideToTray(); };
        form_->FrameWindow()->setWindowIcon(ProgramIcon());
    }
    Apply();
}

TSeSkinForm::~TSeSkinForm()
{
    // Clears the callback so the frame window no longer calls HideToTray on a destroyed object.
    if (form_)
        form_->FrameWindow()->onTrayButton = nullptr;
}

void TSeSkinForm::SetTrayAvailableForTesting(int available)
{
    g_trayOverride = available;
}

void TSeSkinForm::SetBorderIcons(unsigned icons)
{
    icons_ = icons;
    Apply();
}

void TSeSkinForm::SetToolWindow(bool tool)
{
    tool_ = tool;
    Apply();
}

void TSeSkinForm::SetShadow(bool s)
{
    shadow_ = s;
    Apply();
}

void TSeSkinForm::SetSkinObject(const String& name)
{
    skinObject_ = name;
    Apply();
}

void TSeSkinForm::Apply()
{
    if (!form_)
        return;
    TFrameStyle s = form_->Frame();
    // Each flag comes from its bit of icons_; the default biClose alone gives a close button and
    // no minimise, tray or window-menu icon.
    s.closeButton = icons_ & biClose;
    s.minimizeButton = icons_ & biMinimize;
    s.trayButton = icons_ & biTray;
    s.windowMenuIcon = icons_ & biSystemMenu;
    s.toolWindow = tool_;
    // A tool window gets the lower title bar, 22 pixels instead of 26.
    s.titleHeight = tool_ ? 22 : 26;
    s.shadow = shadow_;
    form_->SetFrame(s);
    form_->SetSkinObject(skinObject_);
}

bool TSeSkinForm::InTray() const
{
    return tray_->hidden;
}

void TSeSkinForm::HideToTray()
{
    if (!form_)
        return;
    // Without a notification area the form is minimised and hidden stays false, so InTray reports
    // false and the tray menu does nothing.
    if (!TrayAvailable()) {
        form_->Minimize();
        return;
    }
    tray_->hidden = true;
    form_->FrameWindow()->hide();
    // The icon is made once and kept for the life of this object; later hides only refresh its tip
    // and show it again.
    if (!tray_->icon) {
        tray_->icon = std::make_unique<QSystemTrayIcon>(ProgramIcon());
        QSystemTrayIcon* icon = tray_->icon.get();
        // The icon emits this from its own mouse handler, and restoring hides the icon, which
        // destroys the widget whose handler is still running: so act once it has returned.
        // The icon is the context, so nothing runs after the frame is gone.
        QObject::connect(icon, &QSystemTrayIcon::activated, icon,
                         [this, icon](QSystemTrayIcon::ActivationReason r) {
                             // Only double clicks and context requests act, and a single click is
                             // ignored. Context passes -2, which makes TrayMenu open the menu at
                             // the cursor.
                             if (r == QSystemTrayIcon::DoubleClick)
                                 QMetaObject::invokeMethod(
                                     icon, [this] { tirl::vcl::Dispatch([this] { TrayDoubleClick(); }); },
                                     Qt::QueuedConnection);
                             else if (r == QSystemTrayIcon::Context)
                                 QMetaObject::invokeMethod(
                                     icon, [this] { tirl::vcl::Dispatch([this] { TrayMenu(-2); }); },
                                     Qt::QueuedConnection);
                         });
    }
    // The tip is read at each hide, so a changed application title shows; with no Application it
    // is empty.
    tray_->icon->setToolTip(QString::fromStdString(Application ? Application->Title : String()));
    tray_->icon->show();
}

void TSeSkinForm::RestoreFromTray()
{
    // Restoring when not hidden, as after the minimise fallback, does nothing.
    if (!tray_->hidden)
        return;
    tray_->hidden = false;
    if (tray_->icon)
        tray_->icon->hide();
    form_->FrameWindow()->show();
    // Raising is skipped on the offscreen platform; the window is still shown and activated there.
    if (QGuiApplication::platformName() != "offscreen")
        form_->FrameWindow()->raise();
    form_->FrameWindow()->activateWindow();
}

void TSeSkinForm::TrayDoubleClick()
{
    RestoreFromTray();
}

void TSeSkinForm::TrayMenu(int choice)
{
    // The menu is offered only while the window is in the tray.
    if (!tray_->hidden)
        return;
    // The menu is brought to the front, so it becomes the program's focused window; it is
    // destroyed when it closes, which leaves the record empty.
    auto* menu = new QMenu;
    // Not a child of the window, so it takes the window's skin by hand, like the options menu.
    menu->setProperty("skinObject", QStringLiteral("PopupMenu"));
    menu->setStyleSheet(form_->FrameWindow()->styleSheet());
    QAction* restore = menu->addAction("Restore");
    QAction* close = menu->addAction("Close");
    if (Application)
        Application->FocusEntered(menu);
    QAction* picked = nullptr;
    // -2 lets the user pick, while 0 and 1 pick Restore or Close without showing the menu. Any
    // other value, such as -1, picks nothing, so only the menu's opening and closing are reported.
    if (choice == -2) {
        picked = menu->exec(QCursor::pos());
    } else if (choice == 0) {
        picked = restore;
    } else if (choice == 1) {
        picked = close;
    }
    if (Application)
        Application->WindowDestroyed(menu);
    delete menu;
    if (picked == restore) {
        RestoreFromTray();
    } else if (picked == close) {
        // The window is restored before it closes, so the tray icon is hidden and the form closes
        // from its shown state.
        RestoreFromTray();
        form_->Close();
    }
}
