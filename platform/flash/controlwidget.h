#pragma once
// The movie control's window (layer-internal): the loaded movie's name until Play(), then
// the player's face on top. Its input goes to the control's window procedure as messages.
// It also holds the control's context menu and the player's about box.
#include "flash/messagewidget.h"

#include <QString>

class QMenu;
class TShockwaveFlash;

namespace tirl::flash {

class Player;
class PlayerView;

class ControlWidget : public MessageWidget
{
public:
    explicit ControlWidget(TShockwaveFlash* control);

    void Attach(Player* player);
    // Before the control's members go: nothing may reach them from here on.
    void Detach();

    PlayerView* View() const { return view_; }
    QMenu* Menu() const { return menu_; }

    void ShowMovie(const QString& name, bool started);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void Send(unsigned msg, std::uintptr_t w, std::intptr_t l) override;
    void AttachMenu(Player* player);
    void ShowAbout();

    TShockwaveFlash* control_;
    PlayerView* view_ = nullptr;
    QMenu* menu_ = nullptr;
    QString movieName_;
};

} // namespace tirl::flash
