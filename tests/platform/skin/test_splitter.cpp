/*
 * Tests the skinned splitter on a panel laid out as a left-aligned tree, the splitter beside it
 * and a client-aligned list, built fresh for each test in SetUp. Drag sends a press, two moves and
 * a release to the splitter's widget, and the tests then read back the bounds of the three
 * controls. The cases check the skin names and cursor. They also check that a hidden, unaligned or
 * gapped neighbour, or a splitter without a parent, gives no resize target, and that a drag
 * resizes the tree within the minimum size and the panel's width.
 */
#include "skin/skinsplitter.h"
#include "skin/skintree.h"
#include "vcl/forms.h"
#include "vclfixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The key panel's left part: a tree aligned left, the splitter beside it and a list that
// fills the rest.
class SplitterTest : public tirl::test::VclTest
{
protected:
    void SetUp() override
    {
        VclTest::SetUp();
        // Every control is created with the form as owner, so TearDown deletes only the form and
        // the rest go with it.
        form = new TForm(nullptr);
        form->SetClientSize(350, 424);
        panel = new TWinControl(form);
        panel->SetParent(form);
        panel->SetBounds(0, 0, 350, 424);
        panel->SetAlign(alClient);
        tree = new TSeSkinSTreeView(form);
        tree->SetParent(panel);
        // The widths add up to the panel: tree 0 to 41, splitter 41 to 45, list 45 to 350, so 41 +
        // 4 + 305 = 350.
        tree->SetBounds(0, 0, 41, 424);
        tree->SetAlign(alLeft);
        splitter = new TSeSkinSplitter(form);
        splitter->SetParent(panel);
        splitter->SetBounds(41, 0, 4, 424);
        splitter->SetAlign(alLeft);
        rest = new TWinControl(form);
        rest->SetParent(panel);
        rest->SetBounds(45, 0, 305, 424);
        rest->SetAlign(alClient);
        form->Show();
    }
    void TearDown() override
    {
        delete form;
        VclTest::TearDown();
    }

    // Drags the splitter by dx pixels with the left button, in screen coordinates.
    void Drag(int dx)
    {
        QWidget* w = splitter->Widget();
        // The point (2, 10) lies inside the 4-pixel-wide splitter, so the press lands on it.
        QPointF local(2, 10);
        QPointF start = w->mapToGlobal(local);
        auto send = [&](QEvent::Type t, QPointF global, Qt::MouseButtons held) {
            // The local position is mapped again from the fixed global point for each event,
            // because the splitter's widget moves as the tree is resized during the drag.
            QMouseEvent e(t, w->mapFromGlobal(global), global, Qt::LeftButton, held, Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        // The halfway move uses integer division, so dx = -20 moves by -10 first and dx = 1000 by
        // 500.
        send(QEvent::MouseMove, start + QPointF(dx / 2, 0), Qt::LeftButton);
        send(QEvent::MouseMove, start + QPointF(dx, 0), Qt::LeftButton);
        // The release reports no button still held, as a real release does.
        send(QEvent::MouseButtonRelease, start + QPointF(dx, 0), Qt::NoButton);
    }

    TForm* form = nullptr;
    TWinControl* panel = nullptr;
    TSeSkinSTreeView* tree = nullptr;
    TSeSkinSplitter* splitter = nullptr;
    TWinControl* rest = nullptr;
};

TEST_F(SplitterTest, LooksAndPointsAsASplitter)
{
    EXPECT_EQ(splitter->SkinObject(), "Splitter");
    EXPECT_EQ(splitter->Color(), clBtnFace);
    EXPECT_EQ(splitter->Widget()->cursor().shape(), Qt::SplitHCursor);
    EXPECT_EQ(tree->SkinObject(), "ListBox");
    EXPECT_EQ(tree->Widget()->property("skinObject").toString().toStdString(), "ListBox");
    EXPECT_EQ(tree->SkinEngine, nullptr);
}

TEST_F(SplitterTest, WithTheLeftNeighbourHiddenADragDoesNothing)
{
    tree->Hide();
    // With the tree hidden, the left-aligned splitter moves to 0 and the list fills from 4, which
    // gives a width of 350 - 4 = 346.
    EXPECT_EQ(splitter->BoundsRect(), Bounds(0, 0, 4, 424));
    EXPECT_EQ(rest->BoundsRect(), Bounds(4, 0, 346, 424));
    EXPECT_EQ(splitter->ResizeTarget(), nullptr);
    Drag(40);
    EXPECT_EQ(tree->Width(), 41);
    EXPECT_EQ(splitter->BoundsRect(), Bounds(0, 0, 4, 424));
    EXPECT_EQ(rest->BoundsRect(), Bounds(4, 0, 346, 424));
}

TEST_F(SplitterTest, DraggingResizesTheVisibleLeftNeighbour)
{
    ASSERT_EQ(splitter->ResizeTarget(), tree);
    struct Case
    {
        const char* what;
        int dx;
        int width; // the tree's width afterwards
    };
    // The cases run in order on one layout, each starting from the width the previous one left: 41
    // + 30 = 71, then 71 - 20 = 51, then 51 - 100 is held at kMinSize, then +1000 is held at 346,
    // and finally 346 - 246 = 100.
    const Case cases[] = {
        {"wider", 30, 71},
        {"narrower", -20, 51},
        {"not below the minimum", -100, TSeSkinSplitter::kMinSize},
        {"not past the panel", 1000, 350 - 4},
        {"back", -246, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Drag(c.dx);
        EXPECT_EQ(tree->Width(), c.width);
        EXPECT_EQ(splitter->Left(), c.width);
        EXPECT_EQ(rest->Left(), c.width + 4);
        // The list always takes what the tree and the 4-pixel splitter leave of the 350-pixel
        // panel.
        EXPECT_EQ(rest->Width(), 350 - c.width - 4);
    }
}

TEST_F(SplitterTest, OnlyALeftAlignedControlTouchingTheSplitterIsResized)
{
    // Touching, but not aligned left.
    tree->SetAlign(alNone);
    splitter->SetAlign(alNone);
    // With alNone nothing lays the controls out, so the bounds are set by hand, with the splitter
    // starting exactly at the tree's right edge of 60.
    tree->SetBounds(0, 0, 60, 424);
    splitter->SetBounds(60, 0, 4, 424);
    EXPECT_EQ(splitter->ResizeTarget(), nullptr);
    Drag(20);
    EXPECT_EQ(tree->Width(), 60);
    // Aligned left, but with a gap.
    tree->SetAlign(alLeft);
    // The tree is left-aligned again, but the splitter now starts at 70, which leaves a 10-pixel
    // gap after the tree's right edge at 60.
    splitter->SetBounds(70, 0, 4, 424);
    EXPECT_EQ(splitter->ResizeTarget(), nullptr);
    Drag(20);
    EXPECT_EQ(tree->Width(), 60);

    // A splitter with no parent has no siblings to pick a target from.
    TSeSkinSplitter loose(nullptr); // no parent
    EXPECT_EQ(loose.ResizeTarget(), nullptr);
}

} // namespace
