#pragma once
#include "vcl/stdctrls.h"

class QLineEdit;
class TForm;
class TSeSkinEngine;

// The skinned controls. Each names the skin object of its kind by default ("Panel",
// "Button", …), which the skin's style sheet selects; SkinEngine records the engine that
// the form data names (it may stay null; the look comes from the form's sheet).

// A panel with a title strip along its top that shows the caption. Aligned children share
// the area inset by BevelWidth + BorderWidth on every side and, while the strip is shown,
// by the strip's 20 pixels at the top as well. The strip is shown while ShowCaption is on
// (the default), also when the caption is empty.
class TSeSkinPanel : public TWinControl
{
public:
    explicit TSeSkinPanel(TComponent* AOwner);

    static constexpr int kTitleHeight = 20;

    void SetCaption(const String& c) override;
    bool ShowCaption() const { return showCaption_; }
    void SetShowCaption(bool v);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int w); // below 0 counts as 0 (no bevel)
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int w); // below 0 counts as 0

    TRect AdjustedClientRect() const override;

    TSeSkinEngine* SkinEngine = nullptr;

private:
    void Changed();
    bool showCaption_ = true;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
};

// A frame with an optional caption drawn in its top edge. Aligned children share the whole
// client area: the program aligns children only in boxes without a caption and places
// them by their coordinates in the others.
class TSeSkinGroupBox : public TWinControl
{
public:
    explicit TSeSkinGroupBox(TComponent* AOwner);

    void SetCaption(const String& c) override;
    int CaptionMargin = 12; // where the caption starts along the top edge

    TSeSkinEngine* SkinEngine = nullptr;
};

// A transparent label with the skin object "Label".
class TSeSkinLabel : public TLabel
{
public:
    explicit TSeSkinLabel(TComponent* AOwner);

    TSeSkinEngine* SkinEngine = nullptr;
};

// A two-state check box. The user's toggle runs OnClick through the event dispatch;
// SetChecked by code raises no event.
class TSeSkinCheckBox : public TWinControl
{
public:
    explicit TSeSkinCheckBox(TComponent* AOwner);

    bool Checked() const;
    void SetChecked(bool v);
    void SetCaption(const String& c) override;
    void SetFont(const TFont& f) override;

    TSeSkinEngine* SkinEngine = nullptr;
};

// A one-line edit of wide text. Enter is left to the form, which presses its default button.
class TSeSkinEdit : public TWinControl
{
public:
    explicit TSeSkinEdit(TComponent* AOwner);

    WideString Text() const;
    void SetText(const WideString& text);
    void SetFont(const TFont& f) override;

    TSeSkinEngine* SkinEngine = nullptr;

protected:
    struct ButtonTag
    {
    };
    TSeSkinEdit(TComponent* AOwner, ButtonTag); // the edit with a side button
    QLineEdit* LineEdit() const { return edit_; }

private:
    QLineEdit* edit_;
};

// An edit with a side button at its right end: 21 wide, no caption, not a tab stop.
class TSeSkinEditButton : public TSeSkinEdit
{
public:
    explicit TSeSkinEditButton(TComponent* AOwner);

    static constexpr int kButtonWidth = 21;
    TNotifyEvent OnButtonClick;
    // Runs OnButtonClick; called by code, an error passes on to the caller. The side
    // button's click runs it through the event dispatch.
    void ButtonClick();
};

enum class TBitBtnKind
{
    bkCustom,
    bkOK,
    bkCancel
};
using enum TBitBtnKind;

// A push button with a caption and a glyph beside it.
// Every click (mouse release over it, space on it while focused, Enter from the form) goes
// through Click(): the stored ModalResult is copied into the form first, then OnClick runs;
// the form's modal showing ends when its result is non-zero afterwards.
class TSeSkinButton : public TWinControl
{
public:
    explicit TSeSkinButton(TComponent* AOwner);
    ~TSeSkinButton() override;

    void SetCaption(const String& c) override;
    void SetFont(const TFont& f) override;

    const TBitmap& Glyph() const { return glyph_; }
    void SetGlyph(const TBitmap& glyph);
    TBitBtnKind Kind() const { return kind_; }
    // bkOK and bkCancel give the stock glyphs (a green check mark, a red cross).
    void SetKind(TBitBtnKind k);
    static TBitmap StockGlyph(TBitBtnKind k); // empty for bkCustom

    TModalResult ModalResult = mrNone;
    bool Default() const { return default_; }
    // Makes this button the form's DefaultButton (or stops it being so).
    void SetDefault(bool v);
    bool Cancel = false; // kept for the form data; Esc presses no button

    void Click() override;

    TSeSkinEngine* SkinEngine = nullptr;

private:
    TForm* FindForm() const;
    void ShowGlyph();
    TBitmap glyph_;
    TBitBtnKind kind_ = bkCustom;
    bool default_ = false;
};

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

// A horizontal progress bar, range 0 to 100 by default. When the shown value changes,
// SetPosition repaints at once and lets the waiting messages run before it returns.
class TSeSkinProgressBar : public TControl
{
public:
    explicit TSeSkinProgressBar(TComponent* AOwner);

    int Min() const { return min_; }
    int Max() const { return max_; }
    void SetMin(int v); // the same range rule as the track bar
    void SetMax(int v);
    int Position() const { return position_; }
    // Limited to the range; the shown value is the limited position.
    void SetPosition(int v);

    TSeSkinEngine* SkinEngine = nullptr;

private:
    void Display(int v);
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
};

// The program's tooltips: while active they take the skin's "Hint" look.
class TSeSkinHint : public TComponent
{
public:
    explicit TSeSkinHint(TComponent* AOwner);
    ~TSeSkinHint() override;

    bool Active() const { return active_; }
    void SetActive(bool v);
    String SkinObject = "Hint";

    TSeSkinEngine* SkinEngine = nullptr;

private:
    bool active_ = false;
};
