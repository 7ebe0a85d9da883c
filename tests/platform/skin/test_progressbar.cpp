// The skinned progress bar: the range it keeps and how it repaints while a load runs.
#include "controlstest.h"
#include "skin/skinctrls.h"
#include "vcl/forms.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

using tirl::test::ControlsTest;

namespace {

// Each case queues a callback before SetPosition, and it has run on return only if SetPosition
// pumped waiting messages; that happens only when the clamped, shown value changes, so -20 after
// 10 runs them, -30 (again 0) does not, and 100 after 150 (already 100) does not.
TEST_F(ControlsTest, TheProgressBarLetsWaitingMessagesRunOnlyWhenItsShownValueChanges)
{
    TSeSkinProgressBar bar(nullptr);
    EXPECT_EQ(bar.Min(), 0);
    EXPECT_EQ(bar.Max(), 100);
    EXPECT_EQ(bar.Position(), 0);

    struct Case
    {
        const char* name;
        int set;
        int shown;
        bool messagesRun;
    };
    const std::vector<Case> cases = {
        {"unchanged at the start", 0, 0, false},
        {"first step", 5, 5, true},
        {"the same value again", 5, 5, false},
        {"next step", 10, 10, true},
        {"below the range", -20, 0, true},
        {"below the range again", -30, 0, false},
        {"above the range", 150, 100, true},
        {"above the range again", 200, 100, false},
        {"the maximum while shown", 100, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool ran = false;
        QMetaObject::invokeMethod(
            qApp, [&ran] { ran = true; }, Qt::QueuedConnection);
        bar.SetPosition(c.set);
        EXPECT_EQ(bar.Position(), c.shown);
        EXPECT_EQ(ran, c.messagesRun);
        // Drains the queued callback so the next case starts with none waiting.
        QCoreApplication::processEvents();
        EXPECT_TRUE(ran);
    }
}

// No highlight pixel shows before progress; at 50 the left half is filled in the very next grab
// without processing events, x = 100 inside it and x = 400 of 425 beyond it.
TEST_F(ControlsTest, TheProgressBarRepaintsAtOnce)
{
    TForm form(nullptr);
    form.SetClientSize(455, 76);
    TSeSkinProgressBar bar(&form);
    bar.SetParent(&form);
    bar.SetBounds(16, 48, 425, 16);
    form.Show();
    QCoreApplication::processEvents();
    const QColor fill = bar.Widget()->palette().color(QPalette::Highlight);
    EXPECT_FALSE(HasColour(bar.Widget()->grab().toImage(), fill));
    bar.SetPosition(50);
    QImage img = bar.Widget()->grab().toImage();
    EXPECT_EQ(img.pixelColor(100, 8).rgb(), fill.rgb());
    EXPECT_NE(img.pixelColor(400, 8).rgb(), fill.rgb());
}

} // namespace
