// The skinned check box: code sets it quietly, the user's toggle raises OnClick.
#include "controlstest.h"
#include "skin/skinctrls.h"
#include "vcl/forms.h"

#include <QCheckBox>
#include <gtest/gtest.h>

using tirl::test::ControlsTest;

namespace {

TEST_F(ControlsTest, ACheckBoxSetByCodeRaisesNothing)
{
    TForm form(nullptr);
    auto* box = PlaceNew<TSeSkinCheckBox>(form, &form, 24, 24, 177, 20);
    box->SetCaption("Run on Windows startup");
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    EXPECT_FALSE(box->Checked());
    box->SetChecked(true);
    EXPECT_TRUE(box->Checked());
    box->SetChecked(false);
    box->SetChecked(false);
    EXPECT_FALSE(box->Checked());
    EXPECT_EQ(clicks, 0);

    // The user's toggle does raise it.
    form.Show();
    auto* w = static_cast<QCheckBox*>(box->Widget());
    EXPECT_EQ(w->text().toStdString(), "Run on Windows startup");
    w->click();
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(box->SkinObject(), "CheckBox");
}

} // namespace
