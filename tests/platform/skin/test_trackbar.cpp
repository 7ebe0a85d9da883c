/*
 * Tests the skinned track bar's position rule, its keyboard and mouse handling and its thumb
 * geometry, on a shown form with the range 0 to 100. SetUp hooks OnChange to record each position
 * it sees in changes, and StartAt clears that record after placing the bar, so each case counts
 * only its own events. Key and Mouse send Qt events straight to the bar's widget. The mouse tests
 * take pixel positions from ThumbRect and check them against PositionAt. The cases cover limiting
 * and repeated values, keeping the range bounds in order, dragging with a kept grip offset, and
 * how an exception from OnChange reaches either the user or the calling code.
 */
#include "skin/skinctrls.h"
#include "vcl/forms.h"
#include "vcl/modal.h"
#include "vclfixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using tirl::vcl::ModalKind;
using tirl::vcl::ModalRequest;
using tirl::vcl::ModalSeam;

namespace {

// The slot volume track bar of the key panel, on a shown window so that it takes input.
class TrackBarTest : public tirl::test::VclTest
{
protected:
    void SetUp() override
    {
        VclTest::SetUp();
        form = new TForm(nullptr);
        form->SetClientSize(350, 67);
        bar = new TSeSkinTrackBar(form);
        bar->SetParent(form);
        bar->SetBounds(3, 36, 238, 28);
        bar->SetMin(0);
        bar->SetMax(100);
        // The handler checks the sender and records Position as it is during the event, so the
        // recorded value is the one already stored.
        bar->OnChange = [this](TObject* sender) {
            EXPECT_EQ(sender, bar);
            changes.push_back(bar->Position());
        };
        form->Show();
    }
    void TearDown() override
    {
        delete form;
        VclTest::TearDown();
    }

    // Puts the bar at `p` without counting the change.
    void StartAt(int p)
    {
        bar->SetPosition(p);
        ASSERT_EQ(bar->Position(), p);
        // The record is cleared after placing the bar, so the change made by StartAt itself is
        // never counted in a case.
        changes.clear();
    }

    void Key(int key)
    {
        // Both a press and a release are sent, as a real key stroke produces.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(bar->Widget(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(bar->Widget(), &release);
    }

    void Mouse(QEvent::Type type, int x)
    {
        // The y coordinate is the bar's vertical middle, and x is in the bar's own pixels.
        const QPointF local(x, bar->Height() / 2);
        const QPointF global = bar->Widget()->mapToGlobal(local);
        // The left button causes every event; it counts as held for press and move and as released
        // only on the release.
        Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(bar->Widget(), &e);
    }

    TForm* form = nullptr;
    TSeSkinTrackBar* bar = nullptr;
    std::vector<int> changes; // the position seen by each change event
};

TEST_F(TrackBarTest, StartsAtThreeInItsRange)
{
    TSeSkinTrackBar fresh(nullptr);
    EXPECT_EQ(fresh.Position(), 3);
    EXPECT_EQ(fresh.Min(), 0);
    EXPECT_EQ(fresh.Max(), 100);
    EXPECT_EQ(fresh.SkinObject(), "TrackBar");
    EXPECT_EQ(fresh.Widget()->property("skinObject").toString().toStdString(), "TrackBar");
}

TEST_F(TrackBarTest, SetPositionIgnoresTheCurrentValueAndLimitsEveryOther)
{
    struct Case
    {
        const char* name;
        int start;
        int set;
        int position;
        std::vector<int> changes;
    };
    // A change fires whenever the requested value differs from the current one, even when limiting
    // brings it back. Setting 250 while at 100 is limited to 100 and still fires once, while
    // setting exactly 100 while at 100 fires nothing.
    const std::vector<Case> cases = {
        {"equal to the start position", 3, 3, 3, {}},
        {"inside the range", 3, 50, 50, {50}},
        {"above the range", 50, 250, 100, {100}},
        {"above the range while at the maximum", 100, 250, 100, {100}},
        {"the maximum while at the maximum", 100, 100, 100, {}},
        {"below the range", 50, -5, 0, {0}},
        {"below the range while at the minimum", 0, -5, 0, {0}},
        {"the minimum while at the minimum", 0, 0, 0, {}},
        {"one step", 99, 100, 100, {100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartAt(c.start);
        bar->SetPosition(c.set);
        EXPECT_EQ(bar->Position(), c.position);
        EXPECT_EQ(changes, c.changes);
    }
}

TEST_F(TrackBarTest, KeysGoThroughTheSameRule)
{
    struct Case
    {
        const char* name;
        int start;
        int key;
        int position;
        size_t changes;
    };
    // Arrows step by 1 and Page keys by 2, and Home and End jump to the ends. Left at 0 requests
    // -1, which differs from 0, so it is limited and still fires. Home at 0 requests 0, which
    // equals the position, so nothing fires.
    const std::vector<Case> cases = {
        {"left lowers by 1", 50, Qt::Key_Left, 49, 1},
        {"up lowers by 1", 50, Qt::Key_Up, 49, 1},
        {"right raises by 1", 50, Qt::Key_Right, 51, 1},
        {"down raises by 1", 50, Qt::Key_Down, 51, 1},
        {"page up lowers by 2", 50, Qt::Key_PageUp, 48, 1},
        {"page down raises by 2", 50, Qt::Key_PageDown, 52, 1},
        {"home goes to the minimum", 50, Qt::Key_Home, 0, 1},
        {"end goes to the maximum", 50, Qt::Key_End, 100, 1},
        {"left at the minimum still changes", 0, Qt::Key_Left, 0, 1},
        {"page up at 1 stops at the minimum", 1, Qt::Key_PageUp, 0, 1},
        {"right at the maximum still changes", 100, Qt::Key_Right, 100, 1},
        {"page down at the maximum still changes", 100, Qt::Key_PageDown, 100, 1},
        {"home at the minimum does nothing", 0, Qt::Key_Home, 0, 0},
        {"end at the maximum does nothing", 100, Qt::Key_End, 100, 0},
        {"other keys do nothing", 50, Qt::Key_A, 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartAt(c.start);
        Key(c.key);
        EXPECT_EQ(bar->Position(), c.position);
        EXPECT_EQ(changes.size(), c.changes);
    }
}

TEST_F(TrackBarTest, AClickBesideTheThumbMovesItByTwoTowardsTheClick)
{
    struct Case
    {
        const char* name;
        int start;
        bool right; // click right of the thumb, else left of it
        int position;
        size_t changes;
    };
    const std::vector<Case> cases = {
        {"left of the thumb", 50, false, 48, 1},
        {"right of the thumb", 50, true, 52, 1},
        {"left of the thumb at 1", 1, false, 0, 1},
        {"right of the thumb at 99", 99, true, 100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartAt(c.start);
        const TRect t = bar->ThumbRect();
        // The test takes t.Right as the first pixel right of the thumb and t.Left - 1 as the last
        // pixel left of it.
        const int x = c.right ? t.Right : t.Left - 1;
        ASSERT_GE(x, 0);
        ASSERT_LT(x, bar->Width());
        Mouse(QEvent::MouseButtonPress, x);
        Mouse(QEvent::MouseButtonRelease, x);
        EXPECT_EQ(bar->Position(), c.position);
        EXPECT_EQ(changes.size(), c.changes);
        // A click beside the thumb only steps the position and never starts a drag.
        EXPECT_FALSE(bar->Dragging());
    }
}

TEST_F(TrackBarTest, DraggingTheThumbFollowsTheMouse)
{
    StartAt(50);
    const TRect t = bar->ThumbRect();
    // Gripping at the thumb's centre makes the mouse x equal the centre throughout the drag.
    const int grip = t.Left + TSeSkinTrackBar::kThumbWidth / 2;
    Mouse(QEvent::MouseButtonPress, grip);
    EXPECT_TRUE(bar->Dragging());
    EXPECT_TRUE(changes.empty()) << "pressing on the thumb moves nothing";

    // The thumb's centre can move from kThumbWidth / 2 to kThumbWidth / 2 + travel, and these two
    // ends map to the minimum and the maximum.
    const int travel = bar->Width() - TSeSkinTrackBar::kThumbWidth;
    Mouse(QEvent::MouseMove, TSeSkinTrackBar::kThumbWidth / 2 + travel); // the right end
    EXPECT_EQ(bar->Position(), 100);
    // The position is held at 100 and, being unchanged, fires no event.
    Mouse(QEvent::MouseMove, bar->Width() + 200); // past the end: the position stays
    EXPECT_EQ(bar->Position(), 100);
    Mouse(QEvent::MouseMove, TSeSkinTrackBar::kThumbWidth / 2); // the left end
    EXPECT_EQ(bar->Position(), 0);
    Mouse(QEvent::MouseMove, TSeSkinTrackBar::kThumbWidth / 2 + travel / 4);
    EXPECT_EQ(bar->Position(), bar->PositionAt(TSeSkinTrackBar::kThumbWidth / 2 + travel / 4));
    const int quarter = bar->Position();
    // A quarter of the travel maps to about 25, within 1 for rounding.
    EXPECT_NEAR(quarter, 25, 1);
    Mouse(QEvent::MouseButtonRelease, TSeSkinTrackBar::kThumbWidth / 2 + travel / 4);
    EXPECT_FALSE(bar->Dragging());
    // There are exactly three changes, because moves that leave the position where it is fire
    // nothing.
    EXPECT_EQ(changes, (std::vector<int>{100, 0, quarter}));

    // After the release, moves do nothing.
    Mouse(QEvent::MouseMove, 100);
    EXPECT_EQ(changes.size(), 3u);
}

TEST_F(TrackBarTest, TheGripOffsetIsKeptWhileDragging)
{
    StartAt(50);
    const TRect t = bar->ThumbRect();
    Mouse(QEvent::MouseButtonPress, t.Left); // 5 pixels left of the thumb's centre
    Mouse(QEvent::MouseMove, t.Left);
    EXPECT_TRUE(changes.empty()) << "the thumb stays where it was gripped";
    Mouse(QEvent::MouseMove, t.Left + 10);
    // The grip offset of half a thumb width is added back, so the thumb's centre sits kThumbWidth
    // / 2 right of the mouse.
    EXPECT_EQ(bar->Position(), bar->PositionAt(t.Left + 10 + TSeSkinTrackBar::kThumbWidth / 2));
    Mouse(QEvent::MouseButtonRelease, t.Left + 10);
}

TEST_F(TrackBarTest, PositionsMapToTheTrackAndBack)
{
    // Both ends, small values and odd values must round-trip: the thumb stays inside the bar and
    // its centre maps back to the same position.
    for (int p : {0, 1, 3, 25, 50, 77, 99, 100}) {
        SCOPED_TRACE(p);
        StartAt(p);
        const TRect t = bar->ThumbRect();
        EXPECT_GE(t.Left, 0);
        EXPECT_LE(t.Right, bar->Width());
        EXPECT_EQ(bar->PositionAt(t.Left + TSeSkinTrackBar::kThumbWidth / 2), p);
    }
}

TEST_F(TrackBarTest, AnErrorFromTheUsersChangeIsShownAndCodeGetsItsOwn)
{
    StartAt(50);
    bar->OnChange = [](TObject*) { throw Exception("no slot"); };
    std::string shown;
    // The error box raised by a key press is answered, and its text lands in shown with a period
    // appended.
    AnswerErrorBox(shown);
    Key(Qt::Key_Right);
    EXPECT_EQ(shown, "no slot.");
    EXPECT_EQ(bar->Position(), 51) << "the position is stored before the event";

    // Called from code, SetPosition lets the exception reach the caller, but only after storing
    // the new position.
    EXPECT_THROW(bar->SetPosition(10), Exception);
    EXPECT_EQ(bar->Position(), 10);
}

TEST_F(TrackBarTest, RangeBoundsKeepTheirOrderAndLimitThePositionSilently)
{
    StartAt(50);
    // Lowering Max below the position pulls the position down, and raising Min above Max pushes
    // Max up. None of these changes fires OnChange.
    bar->SetMax(20);
    EXPECT_EQ(bar->Position(), 20);
    bar->SetMin(30);
    EXPECT_EQ(bar->Max(), 30);
    EXPECT_EQ(bar->Position(), 30);
    bar->SetMax(10);
    EXPECT_EQ(bar->Min(), 10);
    EXPECT_EQ(bar->Position(), 10);
    EXPECT_TRUE(changes.empty());
    // With Min and Max both at 10, every pixel maps to the single position 10.
    EXPECT_EQ(bar->PositionAt(100), 10) << "an empty range has one position";
}

} // namespace
