// The skinned edits: wide text kept exactly, and the side button of the edit with one.
#include "controlstest.h"
#include "skin/skinctrls.h"
#include "userinput.h"
#include "vcl/forms.h"
#include "vcl/modal.h"

#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using tirl::test::ControlsTest;
using tirl::test::MouseClick;

namespace {

TEST_F(ControlsTest, EditsKeepWideTextExactly)
{
    const std::vector<WideString> texts = {
        u"",
        u"plug-in\\default.tlx",
        u"Z:\\home\\u\\Kl\u00e4nge\\\u00fcberall.wav",
        u"\u65e5\u672c\u8a9e \u30b5\u30a6\u30f3\u30c9",
        u"\U0001F3B5 notes",
        u"   ",
    };
    TSeSkinEdit edit(nullptr);
    TSeSkinEditButton picker(nullptr);
    // Each text goes through both edits and must come back unchanged, including empty,
    // backslashes, characters outside ASCII and spaces only; SCOPED_TRACE names the failing text
    // in narrow form.
    for (const WideString& t : texts) {
        SCOPED_TRACE(FromWide(t));
        edit.SetText(t);
        EXPECT_EQ(edit.Text(), t);
        picker.SetText(t);
        EXPECT_EQ(picker.Text(), t);
    }
    // What the user types comes back as wide text too.
    edit.Widget()->findChild<QLineEdit*>()->setText(QString::fromUtf8("caf\u00e9"));
    EXPECT_EQ(edit.Text(), u"caf\u00e9");
    EXPECT_EQ(edit.SkinObject(), "Edit");
    EXPECT_EQ(picker.SkinObject(), "Edit");
}

TEST_F(ControlsTest, TheSideButtonSitsAtTheRightEndAndRunsItsEvent)
{
    TForm form(nullptr);
    form.SetClientSize(366, 175);
    auto* picker = PlaceNew<TSeSkinEditButton>(form, &form, 16, 104, 337, 23);
    form.Show();
    QCoreApplication::processEvents();

    auto* button = picker->Widget()->findChild<QToolButton*>();
    ASSERT_NE(button, nullptr);
    // The 337x23 picker splits at x 316: the button takes the right 21 pixels and the line edit
    // the 316 to their left.
    EXPECT_EQ(button->geometry(), QRect(337 - 21, 0, 21, 23));
    EXPECT_TRUE(button->text().isEmpty());
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(picker->Widget()->findChild<QLineEdit*>()->geometry(), QRect(0, 0, 337 - 21, 23));

    int clicks = 0;
    picker->OnButtonClick = [&](TObject* sender) {
        EXPECT_EQ(sender, picker);
        ++clicks;
    };
    // The point (10, 11) lies inside the 21x23 button; the user's click and code's ButtonClick
    // both raise OnButtonClick with the picker as sender.
    MouseClick(button, QPointF(10, 11));
    EXPECT_EQ(clicks, 1);
    picker->ButtonClick();
    EXPECT_EQ(clicks, 2);

    // The user's click shows an error; code's call passes it on.
    picker->OnButtonClick = [](TObject*) { throw Exception("no dialog"); };
    std::string shown;
    // shown is expected to receive the error box text, the message with a full stop appended,
    // while ButtonClick from code throws to its caller instead.
    AnswerErrorBox(shown);
    button->click();
    EXPECT_EQ(shown, "no dialog.");
    EXPECT_THROW(picker->ButtonClick(), Exception);
}

} // namespace
