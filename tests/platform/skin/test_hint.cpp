// The skinned hint: the tooltips' look while it is active.
#include "controlstest.h"
#include "skin/skinctrls.h"

#include <QToolTip>
#include <gtest/gtest.h>

using tirl::test::ControlsTest;

namespace {

// The look lives in QToolTip's global palette: activating sets the yellow tooltip base,
// deactivating restores the colour saved in plain, and a hint destroyed while active restores it
// too.
TEST_F(ControlsTest, AnActiveHintGivesTooltipsTheSkinsLook)
{
    const QColor plain = QToolTip::palette().color(QPalette::ToolTipBase);
    {
        TSeSkinHint hint(nullptr);
        EXPECT_FALSE(hint.Active());
        hint.SetActive(true);
        EXPECT_TRUE(hint.Active());
        EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), QColor(0xff, 0xff, 0xe1));
        hint.SetActive(false);
        EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), plain);
        // Left active so the end of the scope has to undo it.
        hint.SetActive(true);
    }
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), plain)
        << "a hint that goes takes its look along";
}

} // namespace
