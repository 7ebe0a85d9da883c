#pragma once
#include "vcl/dialogs.h"

class TSeSkinEngine;

// The skinned message component: modal boxes centred on the screen, in the skinned frame
// of the program's forms (close button and window-menu icon) with the skin of SkinEngine,
// text and buttons in MS Sans Serif of 11 pixels; closed by a button or by the frame
// (which answers 2, as does Esc).
class TSeSkinMessage : public TComponent
{
public:
    explicit TSeSkinMessage(TComponent* AOwner);

    TSeSkinEngine* SkinEngine = nullptr;

    // Caption the application title, no icon, one OK button.
    void ShowMessage(const String& text);
    // Caption and icon by type ("Confirm" and the question mark for mtConfirmation);
    // answers the modal result of the button (Yes 6, No 7, OK 1, Cancel 2, …), 2 when
    // the box is closed by its frame.
    int MessageDlg(const String& text, TMsgDlgType type, TMsgDlgButtons buttons);
};
