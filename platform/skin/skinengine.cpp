/*
 * Holds one style sheet string for the skin and applies it to a form's widget, falling back to a
 * built-in sheet when none is set. The built-in sheet styles the frame parts by object name and
 * the controls by their skinObject property, so its rules reach only widgets that carry those
 * names or that property.
 */
#include "skin/skinengine.h"

#include "vcl/forms.h"

#include <QString>
#include <QWidget>

TSeSkinEngine::TSeSkinEngine(TComponent* AOwner) : TComponent(AOwner) {}

const String& TSeSkinEngine::StyleSheet() const
{
    // An empty string counts as unset, so setting the sheet to empty brings the default back.
    return sheet_.empty() ? DefaultStyleSheet() : sheet_;
}

void TSeSkinEngine::SetStyleSheet(const String& sheet)
{
    sheet_ = sheet;
}

// The function-local static is built once on first use and lives until the program ends, so
// returning a reference to it stays valid.
const String& TSeSkinEngine::DefaultStyleSheet()
{
    // A quiet look in the window colours, so that a run without the program's skin still
    // shows every frame part, title strip and control clearly.
    static const String sheet = R"(
#skinFrame { background: #46698a; border: 1px solid #2b4662; }
#skinTitleBar { background: transparent; }
#skinCaption { color: white; font-weight: bold; }
#skinTitleBar QToolButton { color: white; border: none; padding: 0px 5px; }
#skinTitleBar QToolButton:hover { background: #6689aa; }
#skinTitleBar QToolButton:pressed { background: #2b4662; }

QWidget[skinObject="Panel"] { background: #e4e0d8; }
QWidget[skinObject="Panel"] > QLabel#skinPanelTitle {
    background: #6b8eae; color: white; font-weight: bold; padding-left: 4px; }

QGroupBox[skinObject="GroupBox"] { border: 1px solid #a9b3bd; border-radius: 3px; }

QPushButton[skinObject="Button"] {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fbfcfd, stop:1 #d9e0e7);
    border: 1px solid #8594a3; border-radius: 3px; padding: 2px 6px; }
QPushButton[skinObject="Button"]:hover { border-color: #46698a; }
QPushButton[skinObject="Button"]:pressed { background: #c9d3dd; }
QPushButton[skinObject="Button"]:focus { border-color: #2b4662; }
QPushButton[skinObject="Button"]:disabled { color: #8c8c8c; }

QWidget[skinObject="Edit"] { background: white; border: 1px solid #8594a3; }
QWidget[skinObject="Edit"] QLineEdit { background: transparent; border: none; padding: 0px 2px; }
QWidget[skinObject="Edit"] QToolButton { background: #e1e7ed; border: none; border-left: 1px solid #8594a3; }
QWidget[skinObject="Edit"] QToolButton:pressed { background: #c9d3dd; }

QWidget[skinObject="TrackBar"] { background: transparent; selection-background-color: #46698a; }
QWidget[skinObject="ProgressBar"] {
    background: white; border: 1px solid #8594a3; selection-background-color: #46698a; }

QToolTip { background: #ffffe1; color: black; border: 1px solid #767676; padding: 1px; }
)";
    return sheet;
}

void TSeSkinEngine::Apply(TForm* form) const
{
    if (!form)
        return;
    // The sheet is set on the form's top widget and Qt cascades it to every child widget. A null
    // form does nothing.
    form->Widget()->setStyleSheet(QString::fromStdString(StyleSheet()));
}
