/*
 * Tests TTreeView and its node list against the QTreeWidget behind the control. A fixture builds a
 * form holding a read-only, row-selecting tree, and Fill adds two top-level groups, the first of
 * them with two children. Each test drives the VCL-style API, then checks the node list's
 * depth-first view and the Qt items as well. The mouse tests turn nodes into viewport points with
 * RowCentre and send synthesized press and release events with Press. Nodes live in fixture
 * fields, so table-driven cases can hold member pointers to them.
 */
#include "vcl/comctrls.h"
#include "vcl/forms.h"
#include "vclfixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTreeWidget>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The depth-first texts of a tree, each child prefixed by "-".
std::vector<std::string> Outline(TTreeView& tree)
{
    std::vector<std::string> out;
    // Item(i) indexes nodes depth-first, so walking 0 to Count-1 puts each parent before its
    // children. Any node with a parent gets a single dash, however deep it is.
    for (int i = 0; i < tree.Items().Count(); ++i) {
        TTreeNode* n = tree.Items().Item(i);
        out.push_back((n->Parent() ? "-" : "") + n->Text());
    }
    return out;
}

class TreeViewTest : public tirl::test::VclTest
{
protected:
    void SetUp() override
    {
        VclTest::SetUp();
        // TearDown deletes only the form; the tree is created with the form and parented to it.
        form = new TForm(nullptr);
        form->SetClientSize(300, 400);
        tree = new TTreeView(form);
        tree->SetParent(form);
        tree->SetBounds(0, 0, 200, 400);
        tree->SetAlign(alLeft);
        tree->SetIndent(19);
        tree->SetReadOnly(true);
        tree->SetRowSelect(true);
    }
    void TearDown() override
    {
        delete form;
        VclTest::TearDown();
    }

    // Two groups, the first with two entries, as a loaded group tree has them.
    void Fill()
    {
        // The nodes are kept in fixture fields so tests and member pointers can reach them. The
        // texts look like group names followed by an entry count.
        drums = tree->Items().Add(nullptr, "Drums(2)");
        kick = tree->Items().AddChild(drums, "Kick");
        snare = tree->Items().AddChild(drums, "Snare");
        voices = tree->Items().Add(nullptr, "Voices(0)");
    }

    // The cast takes Widget() to be the QTreeWidget behind the tree, and every Qt-side check here
    // rests on that.
    QTreeWidget* View() const { return static_cast<QTreeWidget*>(tree->Widget()); }
    // Only two levels are handled: a top-level node is found by its own index, and a child is
    // found under its parent's row. The centre is in viewport coordinates, which the tests pass as
    // the tree's client coordinates.
    QPoint RowCentre(TTreeNode* n) const
    {
        QTreeWidgetItem* row = View()->topLevelItem(n->Parent() ? n->Parent()->Index() : n->Index());
        if (n->Parent())
            row = row->child(n->Index());
        return View()->visualItemRect(row).center();
    }
    // Sends a press and then a release of the same button at p to the viewport, as a real click
    // arrives. The release reports no buttons held.
    void Press(Qt::MouseButton b, QPoint p)
    {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(p), View()->viewport()->mapToGlobal(QPointF(p)), b, b,
                      Qt::NoModifier);
        QApplication::sendEvent(View()->viewport(), &e);
        QMouseEvent r(QEvent::MouseButtonRelease, QPointF(p), View()->viewport()->mapToGlobal(QPointF(p)), b,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(View()->viewport(), &r);
    }

public:
    // Public so that the table-driven cases can point at them.
    TForm* form = nullptr;
    TTreeView* tree = nullptr;
    TTreeNode* drums = nullptr;
    TTreeNode* kick = nullptr;
    TTreeNode* snare = nullptr;
    TTreeNode* voices = nullptr;
};

TEST_F(TreeViewTest, NodesKeepTheOrderInWhichTheyWereAdded)
{
    Fill();
    using V = std::vector<std::string>;
    EXPECT_EQ(Outline(*tree), (V{"Drums(2)", "-Kick", "-Snare", "Voices(0)"}));
    EXPECT_EQ(tree->Items().Count(), 4);
    EXPECT_EQ(tree->Items().GetFirstNode(), drums);
    EXPECT_EQ(drums->Count(), 2);
    EXPECT_EQ(drums->Item(1), snare);
    EXPECT_EQ(snare->Parent(), drums);
    EXPECT_EQ(drums->Parent(), nullptr);
    EXPECT_EQ(voices->Count(), 0);
    // An index out of range, on a node or on the list, throws an Exception rather than giving
    // null.
    EXPECT_THROW(drums->Item(2), Exception);
    EXPECT_THROW(tree->Items().Item(4), Exception);
    EXPECT_THROW(tree->Items().Item(-1), Exception);

    // A child added to an earlier group lands inside it, and the order follows.
    TTreeNode* clap = tree->Items().AddChild(drums, "Clap");
    EXPECT_EQ(Outline(*tree), (V{"Drums(2)", "-Kick", "-Snare", "-Clap", "Voices(0)"}));
    // Add with a sibling adds at the sibling's level, as its last node.
    tree->Items().Add(kick, "Hat");
    tree->Items().Add(drums, "Fx");
    tree->Items().AddChild(nullptr, "Top");
    EXPECT_EQ(Outline(*tree), (V{"Drums(2)", "-Kick", "-Snare", "-Clap", "-Hat", "Voices(0)", "Fx", "Top"}));
    struct Case
    {
        TTreeNode* node;
        int absolute;
        int index;
    };
    // The absolute index counts every node before it depth-first. Clap follows Drums, Kick and
    // Snare, so it is 3, and Voices follows Drums and its four children, so it is 5. Index is the
    // position among siblings.
    for (Case c : {Case{drums, 0, 0}, Case{clap, 3, 2}, Case{voices, 5, 1}}) {
        SCOPED_TRACE(c.node->Text());
        EXPECT_EQ(c.node->AbsoluteIndex(), c.absolute);
        EXPECT_EQ(c.node->Index(), c.index);
        EXPECT_EQ(tree->Items().Item(c.absolute), c.node);
    }
    // The Qt items must mirror the same shape: four top-level rows, which are Drums, Voices, Fx
    // and Top, and four children under the first.
    EXPECT_EQ(View()->topLevelItemCount(), 4);
    EXPECT_EQ(View()->topLevelItem(0)->childCount(), 4);
    EXPECT_EQ(View()->topLevelItem(0)->child(2)->text(0).toStdString(), "Clap");
}

TEST_F(TreeViewTest, DeleteRemovesTheNodeWithItsChildren)
{
    Fill();
    using V = std::vector<std::string>;
    // Deleting kick moves snare to absolute index 1. Deleting drums through its own Delete then
    // takes its remaining child with it.
    tree->Items().Delete(kick);
    EXPECT_EQ(Outline(*tree), (V{"Drums(2)", "-Snare", "Voices(0)"}));
    EXPECT_EQ(drums->Count(), 1);
    EXPECT_EQ(snare->AbsoluteIndex(), 1);
    drums->Delete();
    EXPECT_EQ(Outline(*tree), (V{"Voices(0)"}));
    EXPECT_EQ(tree->Items().Count(), 1);
    EXPECT_EQ(voices->AbsoluteIndex(), 0);
    EXPECT_EQ(View()->topLevelItemCount(), 1);
    // Deleting nullptr is accepted and leaves the list as it was.
    tree->Items().Delete(nullptr);
    EXPECT_EQ(tree->Items().Count(), 1);

    TTreeView other(nullptr);
    TTreeNode* stranger = other.Items().Add(nullptr, "x");
    // A node from another tree is refused with an Exception by Delete, AddChild and SetSelected
    // alike.
    EXPECT_THROW(tree->Items().Delete(stranger), Exception);
    EXPECT_THROW(tree->Items().AddChild(stranger, "y"), Exception);
    EXPECT_THROW(tree->SetSelected(stranger), Exception);

    tree->Items().Clear();
    EXPECT_EQ(tree->Items().Count(), 0);
    EXPECT_EQ(tree->Items().GetFirstNode(), nullptr);
    EXPECT_EQ(View()->topLevelItemCount(), 0);
}

TEST_F(TreeViewTest, TextAndPicturesShowAndAnIndexBeyondTheListShowsNone)
{
    TImageList images(nullptr);
    // Six solid bitmaps give valid indexes 0 to 5. The indexes 23 and 99 lie beyond the list, so
    // nodes using them show no picture.
    for (int i = 0; i < 6; ++i) {
        TBitmap bmp(16, 16);
        bmp.Canvas()->Brush.Color = RGB(40 * i, 0, 0);
        bmp.Canvas()->FillRect(Bounds(0, 0, 16, 16));
        images.Add(bmp);
    }
    tree->SetImages(&images);
    Fill();
    drums->SetImageIndex(5);
    drums->SetSelectedIndex(5);
    kick->SetImageIndex(23);
    kick->SetSelectedIndex(23);
    kick->SetText("Clap");
    EXPECT_EQ(kick->Text(), "Clap");
    EXPECT_EQ(kick->ImageIndex(), 23);
    EXPECT_EQ(kick->SelectedIndex(), 23);
    QTreeWidgetItem* group = View()->topLevelItem(0);
    EXPECT_EQ(group->child(0)->text(0).toStdString(), "Clap");
    // Drums uses index 5, the last valid one, so its row has an icon; Kick's index of 23 gives
    // none.
    EXPECT_FALSE(group->icon(0).isNull());
    EXPECT_TRUE(group->child(0)->icon(0).isNull());
    EXPECT_TRUE(group->child(1)->icon(0).isNull()); // no index set
    // The selected picture shows while the node is selected.
    voices->SetImageIndex(99);
    voices->SetSelectedIndex(1);
    // Voices' normal index of 99 shows nothing. Once the node is selected, its SelectedIndex of 1
    // is used instead, and an icon appears.
    EXPECT_TRUE(View()->topLevelItem(1)->icon(0).isNull());
    voices->SetSelected(true);
    EXPECT_FALSE(View()->topLevelItem(1)->icon(0).isNull());
    // The image list is detached because images is local to this test, while the tree lives on
    // until TearDown.
    tree->SetImages(nullptr);
}

TEST_F(TreeViewTest, SelectionByCode)
{
    Fill();
    EXPECT_EQ(tree->Selected(), nullptr);
    tree->SetSelected(snare);
    EXPECT_EQ(tree->Selected(), snare);
    EXPECT_TRUE(snare->Selected());
    // Selecting through a node deselects the previous node, so there is only ever one selection.
    kick->SetSelected(true);
    EXPECT_EQ(tree->Selected(), kick);
    EXPECT_FALSE(snare->Selected());
    snare->SetSelected(false); // not selected: nothing changes
    EXPECT_EQ(tree->Selected(), kick);
    kick->SetSelected(false);
    EXPECT_EQ(tree->Selected(), nullptr);
    tree->SetSelected(voices);
    // Selecting nullptr clears the selection.
    tree->SetSelected(nullptr);
    EXPECT_EQ(tree->Selected(), nullptr);
}

TEST_F(TreeViewTest, SelectedNeverNamesADeletedNode)
{
    // Each case selects a node, deletes one, and the selection must be a live node or none.
    struct Case
    {
        const char* what;
        // Member pointers are used rather than node pointers because Fill creates new nodes in
        // each round; this->*select reads the current one.
        TTreeNode* TreeViewTest::*select;
        TTreeNode* TreeViewTest::*remove;
        // When this is true, the test only requires the selection to be a live node or none, not a
        // particular node.
        bool selectionRemoved;
    };
    const Case cases[] = {
        {"selected entry", &TreeViewTest::kick, &TreeViewTest::kick, true},
        {"last entry", &TreeViewTest::snare, &TreeViewTest::snare, true},
        {"group of the selected entry", &TreeViewTest::snare, &TreeViewTest::drums, true},
        {"selected group", &TreeViewTest::drums, &TreeViewTest::drums, true},
        {"last group", &TreeViewTest::voices, &TreeViewTest::voices, true},
        {"another node", &TreeViewTest::voices, &TreeViewTest::kick, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tree->Items().Clear();
        Fill();
        tree->SetSelected(this->*c.select);
        tree->Items().Delete(this->*c.remove);
        TTreeNode* now = tree->Selected();
        if (now) {
            bool live = false;
            // Nodes are compared by address only, so a pointer to a deleted node is never
            // dereferenced.
            for (int i = 0; i < tree->Items().Count(); ++i)
                live = live || tree->Items().Item(i) == now;
            EXPECT_TRUE(live);
        }
        if (!c.selectionRemoved) {
            EXPECT_EQ(now, this->*c.select);
        }
    }
    tree->Items().Clear();
    EXPECT_EQ(tree->Selected(), nullptr);
}

TEST_F(TreeViewTest, GetNodeAtFindsTheRowUnderAClientPoint)
{
    Fill();
    form->Show();
    // Collapsed children have no row rectangle, so expanding first lets every node be hit.
    View()->expandAll();
    for (TTreeNode* n : {drums, kick, snare, voices}) {
        SCOPED_TRACE(n->Text());
        QPoint c = RowCentre(n);
        EXPECT_EQ(tree->GetNodeAt(c.x(), c.y()), n);
        // An x of 2 lies in the indent left of the text, and 190 lies near the right edge of the
        // 200-wide tree. With RowSelect set, the whole width belongs to the row.
        EXPECT_EQ(tree->GetNodeAt(2, c.y()), n); // left of the text, still the row
        EXPECT_EQ(tree->GetNodeAt(190, c.y()), n);
    }
    QPoint below = RowCentre(voices) + QPoint(0, 100);
    EXPECT_EQ(tree->GetNodeAt(below.x(), below.y()), nullptr);
    // A point left of or above the tree, below the last row, or at 250 (past the tree's width of
    // 200) gives null.
    EXPECT_EQ(tree->GetNodeAt(-1, RowCentre(drums).y()), nullptr);
    EXPECT_EQ(tree->GetNodeAt(5, -1), nullptr);
    EXPECT_EQ(tree->GetNodeAt(250, RowCentre(drums).y()), nullptr); // outside the tree
    // Collapsed children have no row.
    View()->collapseAll();
    // With Drums collapsed, one row height below Drums' centre lands on Voices, not on Kick.
    QPoint second = RowCentre(drums) + QPoint(0, View()->visualItemRect(View()->topLevelItem(0)).height());
    EXPECT_EQ(tree->GetNodeAt(second.x(), second.y()), voices);
}

TEST_F(TreeViewTest, GetNodeAtWorksOnAHiddenTree)
{
    Fill();
    // Even hidden, the tree maps points to its rows. A y of 2 falls in the first row, and 399 lies
    // below the four rows of the 400-high tree.
    tree->Hide();
    form->Show();
    EXPECT_EQ(tree->GetNodeAt(10, 2), drums);
    EXPECT_EQ(tree->GetNodeAt(10, 399), nullptr);
}

TEST_F(TreeViewTest, MouseDownReportsClientPointAfterTheTreeHandledThePress)
{
    Fill();
    form->Show();
    struct Reported
    {
        TMouseButton button;
        TShiftState shift;
        int x, y;
        // The selection is recorded inside the handler to show whether the tree had already
        // handled the press before OnMouseDown ran.
        TTreeNode* selectedInHandler;
    };
    std::vector<Reported> got;
    tree->OnMouseDown = [&](TObject* sender, TMouseButton b, TShiftState s, int x, int y) {
        EXPECT_EQ(sender, tree);
        got.push_back({b, s, x, y, tree->Selected()});
    };
    struct Case
    {
        const char* what;
        bool rightClickSelect;
        Qt::MouseButton button;
        TTreeNode* TreeViewTest::*at;
        TTreeNode* TreeViewTest::*before;
        TTreeNode* TreeViewTest::*after;
        TMouseButton reported;
    };
    // Left always selects, right selects only with RightClickSelect, and middle never selects even
    // with it. The reported point is the client point pressed, which GetNodeAt maps back to the
    // node.
    const Case cases[] = {
        {"left selects", false, Qt::LeftButton, &TreeViewTest::voices, &TreeViewTest::drums,
         &TreeViewTest::voices, TMouseButton::mbLeft},
        {"right without RightClickSelect", false, Qt::RightButton, &TreeViewTest::voices,
         &TreeViewTest::drums, &TreeViewTest::drums, TMouseButton::mbRight},
        {"right with RightClickSelect", true, Qt::RightButton, &TreeViewTest::voices, &TreeViewTest::drums,
         &TreeViewTest::voices, TMouseButton::mbRight},
        {"middle", true, Qt::MiddleButton, &TreeViewTest::voices, &TreeViewTest::drums, &TreeViewTest::drums,
         TMouseButton::mbMiddle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        got.clear();
        tree->SetRightClickSelect(c.rightClickSelect);
        // The selection is set back to drums before each press, so any change the press makes can
        // be seen.
        tree->SetSelected(this->*c.before);
        QPoint p = RowCentre(this->*c.at);
        Press(c.button, p);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].button, c.reported);
        EXPECT_EQ(got[0].x, p.x());
        EXPECT_EQ(got[0].y, p.y());
        EXPECT_EQ(got[0].selectedInHandler, this->*c.after);
        EXPECT_EQ(tree->Selected(), this->*c.after);
        EXPECT_EQ(tree->GetNodeAt(got[0].x, got[0].y), this->*c.at);
    }
    // A press on empty space keeps the selection.
    tree->SetRightClickSelect(true);
    tree->SetSelected(kick);
    // A y of 390 lies below the four rows, on empty space.
    Press(Qt::RightButton, QPoint(10, 390));
    EXPECT_EQ(tree->Selected(), kick);
}

TEST_F(TreeViewTest, AnErrorInMouseDownIsShownAndTheTreeGoesOn)
{
    Fill();
    form->Show();
    // The thrown Exception is shown through the seam with a full stop added. The press has already
    // selected voices before the handler runs.
    tree->OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) { throw Exception("no menu"); };
    std::string shown;
    tirl::vcl::ModalSeam::Push([&](tirl::vcl::ModalRequest& r) {
        shown = r.text;
        return mrOk;
    });
    Press(Qt::LeftButton, RowCentre(voices));
    EXPECT_EQ(shown, "no menu.");
    EXPECT_EQ(tree->Selected(), voices);
}

TEST_F(TreeViewTest, TenThousandNodesLoadWalkAndClear)
{
    // Three rounds: a cleared tree takes the same load again.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // A thousand groups of nine entries give 10000 nodes.
        for (int g = 0; g < 1000; ++g) {
            TTreeNode* group = tree->Items().Add(nullptr, "Group" + std::to_string(g) + "(9)");
            group->SetImageIndex(5);
            group->SetSelectedIndex(5);
            for (int j = 0; j < 9; ++j) {
                TTreeNode* e = tree->Items().AddChild(group, "Entry");
                e->SetImageIndex(23);
                e->SetSelectedIndex(23);
            }
        }
        int loaded = tree->Items().Count();
        // Walk them as a save does: by depth-first position, with each group's children.
        int groups = 0, entries = 0, strays = 0;
        for (int i = 0; i < tree->Items().Count(); ++i) {
            TTreeNode* n = tree->Items().Item(i);
            if (n->Parent())
                continue;
            ++groups;
            // Depth-first, a group's children follow it directly, so child j of the group at i
            // must be at absolute index i+1+j. Strays counts every child that is not there, or
            // whose parent is another node.
            for (int j = 0; j < n->Count(); ++j) {
                ++entries;
                strays += n->Item(j)->Parent() != n || n->Item(j)->AbsoluteIndex() != i + 1 + j;
            }
        }
        // The tree is cleared before the expectations, so the next round always starts empty.
        tree->Items().Clear();
        EXPECT_EQ(loaded, 10000);
        EXPECT_EQ(groups, 1000);
        EXPECT_EQ(entries, 9000);
        EXPECT_EQ(strays, 0);
        EXPECT_EQ(tree->Items().Count(), 0);
    }
}

} // namespace
