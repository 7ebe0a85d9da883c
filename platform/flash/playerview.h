#pragma once
// The player's face (layer-internal): twenty pads with their keys, names, volumes, loop
// flags and what plays, the output switch and the master volume.
#include "flash/playerviewpaint.h"

#include <QRect>
#include <QSocketNotifier>
#include <QWidget>
#include <cstdint>

namespace tirl::flash {

class Player;

class PlayerView : public QWidget
{
public:
    PlayerView(Player* player, QWidget* parent);
    ~PlayerView() override;

    // The slot whose pad holds the point, or -1.
    int SlotAtPoint(QPoint p) const;
    QRect PadRect(int slot) const;
    void SetHover(int slot);
    void SetMovieName(const QString& name);
    // Repaints when the player or the engine changed since the last look. The engine's
    // changes call it; the player's are told by its control.
    void Poll();
    // The footer's word on the audio device: that there is none, or its rate (opening the
    // engine if the view has not done so yet).
    QString DeviceText() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    PadLook LookOf(int slot) const;
    PadPictures pads_;
    Player* player_;
    int wake_ = -1; // the engine's changes, counted for the GUI thread
    QSocketNotifier* wakeNotifier_ = nullptr;
    std::uint64_t seenEngine_ = ~0ull;
    std::uint64_t seenPlayer_ = ~0ull;
    int hover_ = -1;
    QString movieName_;
};

} // namespace tirl::flash
