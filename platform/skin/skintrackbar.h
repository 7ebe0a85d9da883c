#pragma once
#include "vcl/controls.h"

class TSeSkinEngine;

// The keys a track bar answers, as the user presses them.
enum class TTrackKey
{
    tkLeft,
    tkRight,
    tkUp,
    tkDown,
    tkPageUp,
    tkPageDown,
    tkHome,
    tkEnd
};
using enum TTrackKey;

// A horizontal track bar. It starts at position 3 in the range 0 to 100. SetPosition
// ignores a value equal to the current position; any other value is limited to the
// range, stored, and raises OnChange, also when the limited value equals the old position.
// The user's input goes through the same rule, via the event dispatch: dragging the thumb,
// a click beside the thumb (2 towards the click), the arrow keys (1; left and up lower),
// Page Up / Page Down (2 lower / higher), Home (Min) and End (Max).
class TSeSkinTrackBar : public TWinControl
{
public:
    explicit TSeSkinTrackBar(TComponent* AOwner);

    static constexpr int kThumbWidth = 11;

    int Min() const { return min_; }
    int Max() const { return max_; }
    // A maximum below the minimum takes the minimum with it, and the other way round;
    // a position outside the new range is limited silently.
    void SetMin(int v);
    void SetMax(int v);
    int Position() const { return position_; }
    void SetPosition(int v);

    TNotifyEvent OnChange;

    // The thumb's place in client coordinates, and the position that a client x means.
    TRect ThumbRect() const;
    int PositionAt(int x) const;

    // The user's input as the widget receives it; the widget's key and mouse events call
    // these, and tests may too. Each runs SetPosition through the event dispatch.
    void UserKey(TTrackKey key);
    void UserMouseDown(int x); // on the thumb starts a drag, beside it steps by 2
    void UserMouseMove(int x); // while dragging: the position under x
    void UserMouseUp(int x);
    bool Dragging() const { return dragging_; }

    TSeSkinEngine* SkinEngine = nullptr;

private:
    void UserSet(int v);
    int min_ = 0;
    int max_ = 100;
    int position_ = 3;
    bool dragging_ = false;
    int dragOffset_ = 0;
};
