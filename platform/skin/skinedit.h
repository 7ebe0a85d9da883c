#pragma once
#include "vcl/controls.h"

class QLineEdit;
class TSeSkinEngine;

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
