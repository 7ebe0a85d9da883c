// The picture holder: a hidden one draws nothing.
#include "controlstest.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

using tirl::test::ControlsTest;

namespace {

// A red 16 by 16 bitmap in a 33 by 33 holder; red appears in the panel's grab only while the
// holder is shown, so hiding must stop its painting.
TEST_F(ControlsTest, AHiddenPictureHolderDrawsNothing)
{
    TBitmap red(16, 16);
    red.Canvas()->Brush.Color = clRed;
    red.Canvas()->FillRect(Bounds(0, 0, 16, 16));
    TForm form(nullptr);
    form.SetClientSize(200, 200);
    TPanel* panel = PlaceNew<TPanel>(form, &form, 0, 0, 200, 200);
    // 192 - 100 = 92 keeps the holder inside the 200-pixel panel.
    TImage* holder = PlaceNew<TImage>(form, panel, 72, 192 - 100, 33, 33);
    holder->SetBitmap(red);
    holder->Hide();
    form.Show();
    // Lets the show and pending paints run before the first grab.
    QCoreApplication::processEvents();
    EXPECT_FALSE(HasColour(panel->Widget()->grab().toImage(), Qt::red));
    holder->Show();
    EXPECT_TRUE(HasColour(panel->Widget()->grab().toImage(), Qt::red));
}

} // namespace
