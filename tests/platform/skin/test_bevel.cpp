// The bevel: a horizontal line.
#include "controlstest.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

using tirl::test::ControlsTest;

namespace {

TEST_F(ControlsTest, TheBevelIsAHorizontalLine)
{
    TForm form(nullptr);
    form.SetClientSize(454, 166);
    form.SetColor(clWhite);
    // At height 2, the grabbed image has just rows 0 and 1, which the checks read at x 200,
    // mid-line.
    TBevel* bevel = PlaceNew<TBevel>(form, &form, 16, 48, 425, 2);
    form.Show();
    // grab() renders only the bevel, so coordinates are relative to its own top-left corner.
    QImage img = bevel->Widget()->grab().toImage();
    EXPECT_EQ(img.pixelColor(200, 0), QColor(128, 128, 128));
    EXPECT_EQ(img.pixelColor(200, 1), QColor(255, 255, 255));
}

} // namespace
