#pragma once
#include "vcl/controls.h"

class TForm;
class TSeSkinEngine;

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
