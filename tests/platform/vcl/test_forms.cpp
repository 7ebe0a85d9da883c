/*
 * Checks the form layer against the class library's behaviour: alignment and frame sizes, clamping
 * of window bounds to the screen, saturating rectangle arithmetic, error box text, focus-record
 * activation, modal showing and closing, timers, and dragging by the title bar. Modal requests go
 * through ModalSeam. Each test pushes answers that inspect the request and return a result, or
 * return kRunModal to let the real modal loop run. Timers run on TestClock, which the test or the
 * modal loop advances, unless a test disables it to run on real time.
 */
#include "vcl/forms.h"
#include "vcl/modal.h"
#include "vcl/testclock.h"
#include "vcl/timer.h"
#include "vclfixture.h"

#include "vcl/formframe.h"
#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

using tirl::vcl::ModalKind;
using tirl::vcl::ModalRequest;
using tirl::vcl::ModalSeam;
using tirl::vcl::TestClock;

namespace {

class FormsTest : public tirl::test::VclTest
{
};

TEST_F(FormsTest, AlignmentPlacesControlsLikeTheClassLibrary)
{
    TForm form(nullptr);
    form.SetClientSize(848, 561);
    auto* panel = PlaceNew<TWinControl>(form, &form, 0, 0, 848, 519);
    panel->SetAlign(alClient);
    auto* bottom = PlaceNew<TWinControl>(form, &form, 0, 519, 848, 42);
    bottom->SetAlign(alBottom);
    auto* left = PlaceNew<TWinControl>(form, panel, 0, 0, 490, 10);
    left->SetAlign(alLeft);
    auto* rest = new TWinControl(&form);
    rest->SetParent(panel);
    rest->SetAlign(alClient);
    auto* top = PlaceNew<TWinControl>(form, rest, 0, 0, 10, 30);
    top->SetAlign(alTop);

    EXPECT_EQ(panel->BoundsRect(), Bounds(0, 0, 848, 519));
    EXPECT_EQ(bottom->BoundsRect(), Bounds(0, 519, 848, 42));
    // Though it was placed only 10 high, alLeft stretches left to the panel's full 519 height.
    EXPECT_EQ(left->BoundsRect(), Bounds(0, 0, 490, 519));
    // rest fills what left leaves: it starts at x = 490 and is 848 - 490 = 358 wide.
    EXPECT_EQ(rest->BoundsRect(), Bounds(490, 0, 358, 519));
    // top is placed inside rest, so its origin is relative to rest, and alTop gives it rest's full
    // width of 358.
    EXPECT_EQ(top->BoundsRect(), Bounds(0, 0, 358, 30));

    // A hidden control takes no room.
    left->Hide();
    // With left hidden, rest takes the panel's whole 848 width, and showing left again restores
    // the split.
    EXPECT_EQ(rest->BoundsRect(), Bounds(0, 0, 848, 519));
    left->Show();
    EXPECT_EQ(rest->BoundsRect(), Bounds(490, 0, 358, 519));

    // The client area follows the outer size.
    form.SetWidth(form.Width() - 350);
    // The outer width becomes 856 - 350 = 506, and 506 minus 2 * 4 of frame leaves 498 of client.
    // rest is then 498 - 490 = 8 wide, and the bottom bar follows the client width to 498.
    EXPECT_EQ(form.ClientWidth(), 498);
    EXPECT_EQ(rest->Width(), 8);
    EXPECT_EQ(bottom->Width(), 498);
}

TEST_F(FormsTest, OuterSizeIncludesTheFrame)
{
    TForm form(nullptr);
    form.SetClientSize(848, 561);
    // Each side of the frame adds 4 pixels, so the outer width is 848 + 8 = 856.
    EXPECT_EQ(form.Width(), 848 + 2 * form.Frame().border);
    EXPECT_EQ(form.Width(), 856);
    EXPECT_EQ(form.ClientHeight(), 561);
    // SetBounds takes the outer size, so passing back Width and Height keeps the size and only
    // moves the form.
    form.SetBounds(97, 99, form.Width(), form.Height());
    EXPECT_EQ(form.Left(), 97);
    EXPECT_EQ(form.Top(), 99);
}

TEST_F(FormsTest, AWindowKeepsAUsableSizeAndAPlaceOnTheScreen)
{
    const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
    // The clamped cases below assume that the available area is at least as wide as the main
    // window's 856.
    ASSERT_GE(a.width(), 856) << "the test screen is too small for the main window";
    const int right = a.left() + a.width(), bottom = a.top() + a.height();
    // This is the minimum outer size. The 2 * 4 is the frame border seen in
    // OuterSizeIncludesTheFrame.
    const int minW = 2 * 4 + 112, minH = 2 * 4 + 26; // the frame with its title bar
    // These are INT_MAX and INT_MIN written out, to push the bounds arithmetic to its ends.
    const int big = 2147483647, small = -2147483647 - 1;
    struct Case
    {
        const char* name;
        int left, top, width, height;
        TRect expected;
    } cases[] = {
        {"as stored", 97, 99, 856, 595, Bounds(97, 99, 856, 595)},
        {"negative size", 97, 99, -5, -5, Bounds(97, 99, minW, minH)},
        {"zero size", 97, 99, 0, 0, Bounds(97, 99, minW, minH)},
        {"larger than the screen", 97, 99, 100000, 100000, Bounds(a.left(), a.top(), a.width(), a.height())},
        {"right of the screen", 40000, 99, 856, 595, Bounds(right - 856, 99, 856, 595)},
        {"below the screen", 97, 40000, 856, 595, Bounds(97, bottom - 595, 856, 595)},
        {"left of and above it", -500, -500, 856, 595, Bounds(a.left(), a.top(), 856, 595)},
        {"partly off the right edge", right - 100, 99, 856, 595, Bounds(right - 856, 99, 856, 595)},
        {"place near 2^31", big - 10, big - 10, 856, 595, Bounds(right - 856, bottom - 595, 856, 595)},
        {"place and size near 2^31", big, big, big, big, Bounds(a.left(), a.top(), a.width(), a.height())},
        {"place near -2^31", small, small, 856, 595, Bounds(a.left(), a.top(), 856, 595)},
        {"size near -2^31", big, 99, small, small, Bounds(right - minW, 99, minW, minH)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TForm form(nullptr);
        // The cases follow one rule. A size below the minimum grows to it, and a size above the
        // available area shrinks to it. The window then moves just far enough to lie inside the
        // area. For example, left 40000 with width 856 ends at right - 856, and left -500 ends at
        // a.left().
        form.SetBounds(c.left, c.top, c.width, c.height);
        EXPECT_EQ(form.BoundsRect(), c.expected);
        // The frame widget on screen must carry exactly the clamped rectangle, not the one that
        // was asked for.
        EXPECT_EQ(form.FrameWindow()->geometry(),
                  QRect(c.expected.Left, c.expected.Top, c.expected.Width(), c.expected.Height()));
        // The same values one at a time, as a start-up restores them from settings.ini.
        TForm oneByOne(nullptr);
        oneByOne.SetLeft(c.left);
        oneByOne.SetTop(c.top);
        oneByOne.SetWidth(c.width);
        oneByOne.SetHeight(c.height);
        // When the values are set field by field, each setter still sees the earlier values of the
        // others. So only the final size and staying on screen are checked here, not the exact
        // place.
        EXPECT_EQ(oneByOne.Width(), c.expected.Width());
        EXPECT_EQ(oneByOne.Height(), c.expected.Height());
        EXPECT_GE(oneByOne.Left(), a.left());
        EXPECT_GE(oneByOne.Top(), a.top());
        EXPECT_LE(oneByOne.Left() + oneByOne.Width(), right);
        EXPECT_LE(oneByOne.Top() + oneByOne.Height(), bottom);
    }
}

TEST_F(FormsTest, RectangleArithmeticStopsAtTheEndsOfInt)
{
    const int big = 2147483647, small = -2147483647 - 1;
    // The right edge stops at INT_MAX instead of wrapping, since big - 10 + 100 does not fit in an
    // int.
    EXPECT_EQ(Bounds(big - 10, 0, 100, 5), (TRect{big - 10, 0, big, 5}));
    // A negative height likewise stops the bottom edge at INT_MIN.
    EXPECT_EQ(Bounds(0, small + 10, 5, -100), (TRect{0, small + 10, 5, small}));
    // The true width, 2^32 - 1, does not fit, so it saturates to INT_MAX. With the edges reversed,
    // the width saturates to INT_MIN.
    EXPECT_EQ((TRect{small, small, big, big}).Width(), big);
    EXPECT_EQ((TRect{small, small, big, big}).Height(), big);
    EXPECT_EQ((TRect{big, big, small, small}).Width(), small);
    EXPECT_EQ(Bounds(10, 20, 30, 40).Width(), 30);
    EXPECT_EQ(Bounds(10, 20, 30, 40).Height(), 40);
}

TEST_F(FormsTest, ErrorBoxTextAddsAPeriodOnlyAfterCharactersThatSortAfterIt)
{
    struct Case
    {
        const char* message;
        const char* shown;
    } cases[] = {
        {"Unable to write to D:\\App\\sel.ini", "Unable to write to D:\\App\\sel.ini."},
        {"Done.", "Done."},
        {"Really?", "Really?."},
        {"Stop!", "Stop!"},
        {"(x)", "(x)"},
        {"", ""},
    };
    // The last character is compared with '.' by code. '?' sorts after it and gets a period, while
    // '!' and ')' sort before it and get none. A final '.' gets none, and an empty message stays
    // empty.
    for (const auto& c : cases)
        EXPECT_EQ(TApplication::ErrorBoxText(c.message), c.shown) << c.message;
}

TEST_F(FormsTest, AnErrorInAHandlerGoesToTheErrorBoxAndTheProgramGoesOn)
{
    // The pushed answer receives the error box request instead of a window opening, checks what
    // would be shown, and replies OK.
    ModalSeam::Push([](ModalRequest& r) {
        EXPECT_EQ(r.kind, ModalKind::ErrorBox);
        EXPECT_EQ(r.caption, "TIRL");
        EXPECT_EQ(r.text, "boom.");
        return mrOk;
    });
    bool after = false;
    // Dispatch returns false when the handler threw, after the error has gone to the box. The next
    // dispatch still runs and returns true.
    EXPECT_FALSE(tirl::vcl::Dispatch([] { throw Exception("boom"); }));
    EXPECT_TRUE(tirl::vcl::Dispatch([&] { after = true; }));
    EXPECT_TRUE(after);
}

TEST_F(FormsTest, ShowModalReturnsTheAnswerAndRestoresTheFocusRecordWithoutAnEvent)
{
    TForm main(nullptr);
    int mainActivations = 0;
    main.OnActivate = [&](TObject*) { ++mainActivations; };
    Application->FocusEntered(&main);
    // The first entry into the main form raises its OnActivate once.
    ASSERT_EQ(mainActivations, 1);

    TForm dialog(&main);
    int dialogActivations = 0;
    dialog.OnActivate = [&](TObject*) { ++dialogActivations; };
    ModalSeam::Push([&](ModalRequest& r) {
        EXPECT_EQ(r.form, &dialog);
        // While the dialog is shown modally, the focus record already names it.
        EXPECT_EQ(Application->FocusRecord(), &dialog);
        return mrOk;
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_EQ(dialogActivations, 1);
    // After the modal showing, the record goes back to main without raising main's OnActivate. The
    // FocusEntered below therefore finds main already recorded, and the count stays at one.
    EXPECT_EQ(Application->FocusRecord(), &main);
    Application->FocusEntered(&main); // the focus comes back to the main window
    EXPECT_EQ(mainActivations, 1);
}

TEST_F(FormsTest, FocusRecordRulesRaiseActivationOnlyForANewWindow)
{
    TForm main(nullptr);
    int activations = 0;
    main.OnActivate = [&](TObject*) { ++activations; };
    Application->FocusEntered(&main);
    Application->FocusEntered(&main);
    // Entering the window that is already recorded is not a new activation.
    EXPECT_EQ(activations, 1);

    // Another window of the program (a menu) takes the record and is destroyed.
    int token = 0;
    Application->FocusEntered(&token);
    Application->WindowDestroyed(&token);
    // Destroying the recorded window clears the record, so entering main again counts as a new
    // activation.
    EXPECT_EQ(Application->FocusRecord(), nullptr);
    Application->FocusEntered(&main);
    EXPECT_EQ(activations, 2);
}

TEST_F(FormsTest, ClosingAModalFormGivesCancel)
{
    TForm dialog(nullptr);
    ModalSeam::Push([&](ModalRequest&) {
        // Close on a modal form leaves mrCancel as its ModalResult, and the answer returns that
        // value.
        dialog.Close();
        return dialog.ModalResult();
    });
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
}

TEST_F(FormsTest, AFailingOnCloseAbandonsTheClose)
{
    TForm form(nullptr);
    form.Show();
    form.OnClose = [](TObject*, TCloseAction&) { throw EIniFileException("Unable to write to x"); };
    // The exception leaves Close and the form stays visible. Without the handler, the same Close
    // hides the form.
    EXPECT_THROW(form.Close(), EIniFileException);
    EXPECT_TRUE(form.Visible());
    form.OnClose = nullptr;
    form.Close();
    EXPECT_FALSE(form.Visible());
}

TEST_F(FormsTest, ModalLoopRunsTimersOnTheTestClockAndEndsOnTheirResult)
{
    TForm dialog(nullptr);
    auto* timer = new TTimer(&dialog);
    timer->SetInterval(100);
    int ticks = 0;
    timer->OnTimer = [&](TObject*) {
        if (++ticks == 20)
            dialog.Close();
    };
    // kRunModal asks for the real modal loop, which moves the test clock forward so the timer
    // fires.
    ModalSeam::Push([](ModalRequest&) { return tirl::vcl::kRunModal; });
    std::int64_t start = TestClock::Now();
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    EXPECT_EQ(ticks, 20);
    // After 20 ticks of 100 ms, the loop had moved the test clock exactly 2000 ms when Close ended
    // it with mrCancel.
    EXPECT_EQ(TestClock::Now() - start, 2000);
}

TEST_F(FormsTest, AModalFormsOnCloseDecidesWhetherAResultEndsTheShowing)
{
    // Each tick closes the form; OnClose refuses until the fifth, and an error there
    // keeps the form open too (shown once in the error box).
    TForm dialog(nullptr);
    auto* timer = new TTimer(&dialog);
    timer->SetInterval(100);
    int ticks = 0;
    std::vector<int> asked;
    timer->OnTimer = [&](TObject*) {
        ++ticks;
        dialog.Close();
    };
    dialog.OnClose = [&](TObject*, TCloseAction& action) {
        asked.push_back(ticks);
        // Tick 2 throws: the error goes to the box, and the form stays open just as with caNone.
        if (ticks == 2)
            throw Exception("not yet");
        if (ticks < 5)
            action = caNone;
    };
    // Answers are used in the order they were pushed. The first runs the dialog's loop, and the
    // second answers the error box raised from OnClose at tick 2.
    ModalSeam::Push([](ModalRequest&) { return tirl::vcl::kRunModal; });
    ModalSeam::Push([](ModalRequest& r) {
        EXPECT_EQ(r.kind, ModalKind::ErrorBox);
        EXPECT_EQ(r.text, "not yet.");
        return mrOk;
    });
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    // Only the fifth close is allowed, so OnClose was asked once at each tick from 1 to 5.
    EXPECT_EQ(asked, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(FormsTest, ATickDoesNotRunInsideItself)
{
    TForm dialog(nullptr);
    auto* timer = new TTimer(&dialog);
    timer->SetInterval(100);
    int depth = 0, maxDepth = 0, ticks = 0;
    timer->OnTimer = [&](TObject*) {
        ++ticks;
        maxDepth = std::max(maxDepth, ++depth);
        // Advancing 300 ms inside the handler makes further ticks due, but none may start while
        // this one is running.
        if (ticks == 1)
            TestClock::Advance(300); // messages run inside the handler
        --depth;
    };
    TestClock::Advance(100);
    EXPECT_EQ(maxDepth, 1);
    // None of the ticks that fell due during the handler is made up after it returns, so there is
    // one tick in all.
    EXPECT_EQ(ticks, 1);
}

TEST_F(FormsTest, TimersStandStillWhileTheTestHoldFileExists)
{
    const std::string hold = ::testing::TempDir() + "tirl-hold-timers";
    std::FILE* f = std::fopen(hold.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    ::setenv("TIRL_TEST_HOLD_TIMERS", hold.c_str(), 1);
    TForm owner(nullptr);
    auto* timer = new TTimer(&owner);
    timer->SetInterval(100);
    int ticks = 0;
    timer->OnTimer = [&](TObject*) { ++ticks; };
    TestClock::Advance(500);
    // 500 ms pass with the file present and give no tick at all.
    EXPECT_EQ(ticks, 0);
    std::remove(hold.c_str());
    TestClock::Advance(200);
    // The held time is not made up: only the 200 ms after the removal count, which gives 2 ticks
    // at 100 ms.
    EXPECT_EQ(ticks, 2);
    ::unsetenv("TIRL_TEST_HOLD_TIMERS");
}

TEST_F(FormsTest, RealTimerEndsAModalShowing)
{
    TestClock::Disable(); // this one runs on real time
    TForm dialog(nullptr);
    auto* timer = new TTimer(&dialog);
    // At a 10 ms real interval, the three ticks take about 30 ms.
    timer->SetInterval(10);
    int ticks = 0;
    timer->OnTimer = [&](TObject*) {
        // SetModalResult ends the modal loop with that result, here mrOk on the third tick.
        if (++ticks == 3)
            dialog.SetModalResult(mrOk);
    };
    ModalSeam::Push([](ModalRequest&) { return tirl::vcl::kRunModal; });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_EQ(ticks, 3);
}

TEST_F(FormsTest, AnUnansweredModalFailsInsteadOfHanging)
{
    TForm dialog(nullptr);
    std::string reported;
    // A reporter is installed and no answer is pushed. The request is reported instead of
    // blocking, and ShowModal gives mrCancel.
    ModalSeam::Install([&](const std::string& what) { reported = what; });
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    EXPECT_NE(reported.find("no answer"), std::string::npos);
}

} // namespace

namespace {

TEST_F(FormsTest, DraggingTheTitleBarMovesTheWindow)
{
    TForm form(nullptr);
    form.SetClientSize(300, 200);
    // The outer bounds start at (100, 80), so the drag below should end at (135, 100).
    form.SetBounds(100, 80, form.Width(), form.Height());
    form.Show();
    QWidget* title = form.FrameWindow()->TitleBar();
    // Events go straight to the title bar, with local coordinates mapped from the global point as
    // a real drag would deliver them.
    auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
        QPointF local = title->mapFromGlobal(global);
        QMouseEvent e(type, local, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(title, &e);
    };
    QPoint start = form.FrameWindow()->geometry().topLeft() + QPoint(60, 12);
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    send(QEvent::MouseMove, start + QPoint(35, 20), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start + QPoint(35, 20), Qt::NoButton);
    // The window moves by the drag distance, 100 + 35 and 80 + 20.
    EXPECT_EQ(form.Left(), 135);
    EXPECT_EQ(form.Top(), 100);
    form.Hide();
}

} // namespace
