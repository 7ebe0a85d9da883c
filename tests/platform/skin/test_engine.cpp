// The skin engine's style sheet on a form's frame, and the skin objects that it selects.
#include "controlstest.h"
#include "skin/skinctrls.h"
#include "skin/skinengine.h"
#include "vcl/forms.h"

#include <QPalette>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using tirl::test::ControlsTest;

namespace {

TEST_F(ControlsTest, EverySkinnedControlNamesItsKindsSkinObject)
{
    struct Case
    {
        const char* kind;
        std::unique_ptr<TControl> control;
    };
    std::vector<Case> cases;
    cases.push_back({"Panel", std::make_unique<TSeSkinPanel>(nullptr)});
    cases.push_back({"GroupBox", std::make_unique<TSeSkinGroupBox>(nullptr)});
    cases.push_back({"Label", std::make_unique<TSeSkinLabel>(nullptr)});
    cases.push_back({"CheckBox", std::make_unique<TSeSkinCheckBox>(nullptr)});
    cases.push_back({"Edit", std::make_unique<TSeSkinEdit>(nullptr)});
    cases.push_back({"Edit", std::make_unique<TSeSkinEditButton>(nullptr)});
    cases.push_back({"Button", std::make_unique<TSeSkinButton>(nullptr)});
    cases.push_back({"TrackBar", std::make_unique<TSeSkinTrackBar>(nullptr)});
    cases.push_back({"ProgressBar", std::make_unique<TSeSkinProgressBar>(nullptr)});
    // The control's SkinObject and its widget's skinObject property must both equal the kind,
    // since style sheets select on that property; both edit kinds share Edit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(c.control->SkinObject(), c.kind);
        EXPECT_EQ(c.control->Widget()->property("skinObject").toString().toStdString(), c.kind);
    }
    TSeSkinHint hint(nullptr);
    // The hint has SkinObject as a field, and no widget is checked for it.
    EXPECT_EQ(hint.SkinObject, "Hint");
}

TEST_F(ControlsTest, TheSkinEngineSetsItsSheetOnTheFormsFrame)
{
    TSeSkinEngine engine(nullptr);
    engine.SkinName = "Main";
    engine.SkinVersion = "1.0";
    EXPECT_EQ(engine.StyleSheet(), TSeSkinEngine::DefaultStyleSheet());
    EXPECT_NE(engine.StyleSheet().find("skinObject=\"Button\""), std::string::npos);

    TForm form(nullptr);
    // Apply puts the engine's current sheet on the form's widget; it is called again after
    // SetStyleSheet, and the form then holds the new sheet.
    engine.Apply(&form);
    EXPECT_EQ(form.Widget()->styleSheet().toStdString(), TSeSkinEngine::DefaultStyleSheet());

    const String sheet = "QWidget[skinObject=\"Button\"] { color: rgb(1, 2, 3); }";
    engine.SetStyleSheet(sheet);
    auto* button = new TSeSkinButton(&form);
    button->SetParent(&form);
    engine.Apply(&form);
    EXPECT_EQ(form.Widget()->styleSheet().toStdString(), sheet);
    // ensurePolished applies the form's sheet to the button now, so ButtonText reads rgb(1, 2, 3)
    // with no event loop.
    button->Widget()->ensurePolished();
    EXPECT_EQ(button->Widget()->palette().color(QPalette::ButtonText), QColor(1, 2, 3));

    engine.Apply(nullptr); // ignored
    // An empty sheet is not kept; StyleSheet falls back to the default.
    engine.SetStyleSheet("");
    EXPECT_EQ(engine.StyleSheet(), TSeSkinEngine::DefaultStyleSheet());
}

} // namespace
