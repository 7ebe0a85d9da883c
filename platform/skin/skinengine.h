#pragma once
#include "vcl/classes.h"

class TForm;

// Holds the program's skin: a style sheet that selects controls by the skin object they
// name (QWidget[skinObject="Button"] and so on) and the frame's parts (#skinFrame,
// #skinTitleBar, #skinCaption, #skinClient, #skin...Button). The sheet's text is the
// program's; without one the engine gives a plain default so that unskinned runs look fine.
class TSeSkinEngine : public TComponent
{
public:
    explicit TSeSkinEngine(TComponent* AOwner);

    String SkinName;
    String SkinVersion;

    // The sheet that Apply uses: the one set, or the default while none is set.
    const String& StyleSheet() const;
    void SetStyleSheet(const String& sheet);
    static const String& DefaultStyleSheet();

    // Sets the sheet on the form's frame window, so that the frame and every control on
    // the form (and their tooltips) take the skin. A null form is ignored.
    void Apply(TForm* form) const;

private:
    String sheet_;
};
