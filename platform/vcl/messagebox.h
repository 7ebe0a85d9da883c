#pragma once
#include "vcl/dialogs.h"

#include <functional>

class TForm;

namespace tirl::vcl {

enum class BoxIcon
{
    None,
    Warning,
    Error,
    Information,
    Question
};

// A modal message box in the program's own frame, never the window manager's: centred on
// the screen, the icon (drawn, so that it looks the same on every machine), the text and a
// centred row of buttons, text and buttons in MS Sans Serif of 11 pixels. `dress` gives the
// box its frame buttons and its look before it is laid out. Answers the modal result of
// the pressed button; the frame's close button and Esc answer 2. Tests answer message
// boxes through the modal seam before this is reached.
int ShowFramedBox(const String& caption, BoxIcon icon, const String& text, TMsgDlgButtons buttons,
                  const std::function<void(TForm& box)>& dress);

} // namespace tirl::vcl
