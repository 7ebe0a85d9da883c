// The group tree and sel.ini: the tree, its splitter and menu as the main window holds them,
// loading and saving sel.ini, the right-button press and the menu's enabling rules.
#include "appfixture.h"
#include "skin/skinctrls.h"
#include "skin/skinmenu.h"
#include "skin/skintree.h"
#include "uGroupsFile.h"
#include "vcl/actnlist.h"
#include "vcl/comctrls.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeWidget>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using tirl::test::AppTest;

// Ini text from lines, with the CRLF line ends the engine writes.
std::string Ini(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& l : lines)
        out += l + "\r\n";
    return out;
}

// The tree as lines: a group's text, its entries' texts indented by one blank.
std::vector<std::string> TreeLines(TTreeView* tree)
{
    std::vector<std::string> lines;
    for (int i = 0; i < tree->Items().Count(); ++i) {
        TTreeNode* n = tree->Items().Item(i);
        lines.push_back((n->Parent() ? " " : "") + n->Text());
    }
    return lines;
}

// Groups show picture 5, entries 23 (no picture), selected or not.
std::string WrongImages(TTreeView* tree)
{
    for (int i = 0; i < tree->Items().Count(); ++i) {
        TTreeNode* n = tree->Items().Item(i);
        int want = n->Parent() ? 23 : 5;
        if (n->ImageIndex() != want || n->SelectedIndex() != want)
            return "node " + std::to_string(i) + " '" + n->Text() + "' has images " +
                   std::to_string(n->ImageIndex()) + "/" + std::to_string(n->SelectedIndex());
    }
    return "";
}

class GroupTreeTest : public AppTest
{
protected:
    TTreeView* Tree() const { return frmTirl->sstMain; }

    TTreeNode* Group(int i) const
    {
        int seen = 0;
        for (int k = 0; k < Tree()->Items().Count(); ++k) {
            TTreeNode* n = Tree()->Items().Item(k);
            if (!n->Parent() && seen++ == i)
                return n;
        }
        return nullptr;
    }

    void AddGroup(const std::string& text, const std::vector<std::string>& entries)
    {
        TTreeNode* g = Tree()->Items().Add(nullptr, text);
        g->SetImageIndex(5);
        g->SetSelectedIndex(5);
        for (const auto& e : entries) {
            TTreeNode* n = Tree()->Items().AddChild(g, e);
            n->SetImageIndex(23);
            n->SetSelectedIndex(23);
        }
    }

    QTreeWidget* View() const { return static_cast<QTreeWidget*>(Tree()->Widget()); }

    // A press on the tree's client area, as the widget receives it.
    void Press(Qt::MouseButton button, QPoint at)
    {
        QWidget* vp = View()->viewport();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), vp->mapToGlobal(QPointF(at)), button, button,
                          Qt::NoModifier);
        QApplication::sendEvent(vp, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), vp->mapToGlobal(QPointF(at)), button,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &release);
    }

    QPoint RowPoint(QTreeWidgetItem* item)
    {
        View()->expandAll();
        QRect r = View()->visualItemRect(item);
        return QPoint(r.left() + 2, r.center().y());
    }
};

// ---------------------------------------------------------------------------------------
// The tree, the splitter and the menu as the window holds them

TEST_F(GroupTreeTest, TheTreeSplitterAndMenuAreAsTheFormDataStoresThem)
{
    // CreateMain builds the window with its start-up, so what follows is the state the form data
    // leaves after FormCreate has run.
    CreateMain();
    TSeSkinSTreeView* t = frmTirl->sstMain;
    EXPECT_FALSE(t->Visible());
    EXPECT_EQ(t->Parent(), frmTirl->pnKey);
    EXPECT_EQ(t->BoundsRect(), Bounds(0, 0, 41, 424));
    EXPECT_EQ(t->Align(), alLeft);
    EXPECT_EQ(t->Images(), frmTirl->ilMain);
    EXPECT_EQ(t->Indent(), 19);
    EXPECT_TRUE(t->ReadOnly());
    EXPECT_TRUE(t->RightClickSelect());
    EXPECT_TRUE(t->RowSelect());
    EXPECT_EQ(t->TabOrder(), 0);
    EXPECT_EQ(t->SkinObject(), "ListBox");
    EXPECT_EQ(t->SkinEngine, frmTirl->sseMain);
    EXPECT_TRUE(t->OnMouseDown != nullptr);

    TSeSkinSplitter* s = frmTirl->SeSkinSplitter1;
    EXPECT_EQ(s->Parent(), frmTirl->pnKey);
    EXPECT_EQ(s->Align(), alLeft);
    EXPECT_EQ(s->Width(), 4);
    // The splitter is aligned left after the tree, so with the tree hidden it sits at x 0.
    EXPECT_EQ(s->Left(), 0) << "the hidden tree takes no room";
    EXPECT_EQ(s->ResizeTarget(), nullptr) << "nothing visible on its left to resize";

    // Each menu position pairs the menu item with its action and caption; separators carry no
    // action and show "-".
    struct Row
    {
        TMenuItem* item;
        TAction* action;
        const char* caption;
    } rows[] = {
        {frmTirl->ciPlay, frmTirl->actPlay, "Play(&P)"},
        {frmTirl->ciStop, frmTirl->actStop, "Stop(&T)"},
        {frmTirl->ciPlayLoop, frmTirl->actPlayLoop, "Play Loop(&L)"},
        {frmTirl->CustomItem14, nullptr, "-"},
        {frmTirl->ciAppend, frmTirl->actAppend, "Append(&A)"},
        {frmTirl->ciModify, frmTirl->actModify, "Modify...(&M)"},
        {frmTirl->ciRemove, frmTirl->actRemove, "Remove(&R)"},
        {frmTirl->ciSaveas, frmTirl->actSaveAs, "Save as...(&S)"},
        {frmTirl->CustomItem13, nullptr, "-"},
        {frmTirl->ciAppendGroup, frmTirl->actAppendGroup, "Append Group"},
        {frmTirl->ciModifyGroup, frmTirl->actModifyGroup, "Modify Group"},
        {frmTirl->ciRemoveGroup, frmTirl->actRemoveGroup, "Remove Group"},
    };
    TMenuItem* items = frmTirl->ssTreeMenu->Items();
    // Asserted first so that the loop below never indexes past the menu's items.
    ASSERT_EQ(items->Count(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(items->Item(i), rows[i].item) << "item " << i;
        EXPECT_EQ(items->Item(i)->Action(), rows[i].action) << "item " << i;
        EXPECT_EQ(items->Item(i)->Caption(), rows[i].caption) << "item " << i;
    }
    EXPECT_EQ(frmTirl->ssTreeMenu->Images(), frmTirl->ilMain);
    EXPECT_TRUE(frmTirl->ssTreeMenu->OnPopup != nullptr);
    // Stop's action is in the menu but has no OnExecute, so choosing it does nothing.
    EXPECT_EQ(frmTirl->actStop->OnExecute, nullptr) << "Stop has no handler";
}

// ---------------------------------------------------------------------------------------
// Loading

struct LoadCase
{
    const char* name;
    // With nullptr the case writes no file at all.
    const char* file; // nullptr: no sel.ini
    std::vector<std::string> tree;
};

TEST_F(GroupTreeTest, StartLoadsSelIniIntoTheEmptiedTree)
{
    // A group's text is its name with its count from [n] count= in parentheses, and that count,
    // not the keys present, decides how many entries are made: a missing name or entry reads "No
    // Name!", a section without count gives 0 entries, a count that is no number counts as 0, a
    // negative entry count shows in the text but makes no entries, and keys past the counts are
    // ignored. Section and key names match in any case and surrounding blanks are trimmed.
    const LoadCase cases[] = {
        {"no sel.ini", nullptr, {}},
        {"no section group", "[1]\r\ncount=2\r\n1_info=a\r\n", {}},
        {"section group with only count=0", "[group]\r\ncount=0\r\n", {}},
        {"Drums and Voices",
         "[group]\r\n1=Drums\r\n2=Voices\r\ncount=2\r\n[1]\r\n1_info=Kick\r\n2_info=Snare\r\ncount=2\r\n[2]"
         "\r\ncount=0\r\n",
         {"Drums(2)", " Kick", " Snare", "Voices(0)"}},
        {"count=2 and only key 1, no section 2",
         "[group]\r\ncount=2\r\n1=A\r\n[1]\r\ncount=1\r\n1_info=x\r\n",
         {"A(1)", " x", "No Name!(0)"}},
        {"count=3 and only 1_info",
         "[group]\r\ncount=1\r\n1=Drums\r\n[1]\r\ncount=3\r\n1_info=Kick\r\n",
         {"Drums(3)", " Kick", " No Name!", " No Name!"}},
        {"a name with a parenthesis",
         "[group]\r\ncount=1\r\n1=Fx(old)\r\n[1]\r\ncount=2\r\n1_info=a\r\n2_info=b\r\n",
         {"Fx(old)(2)", " a", " b"}},
        {"an entry with a parenthesis",
         "[group]\r\ncount=1\r\n1=G\r\n[1]\r\ncount=1\r\n1_info=Kick (soft)\r\n",
         {"G(1)", " Kick (soft)"}},
        {"a section without count", "[group]\r\ncount=1\r\n1=G\r\n[1]\r\n1_info=a\r\n2_info=b\r\n", {"G(0)"}},
        {"two groups with one name",
         "[group]\r\ncount=2\r\n1=G\r\n2=G\r\n[1]\r\ncount=1\r\n1_info=a\r\n[2]\r\ncount=1\r\n1_info=b\r\n",
         {"G(1)", " a", "G(1)", " b"}},
        {"hexadecimal counts $, 0x, 0X",
         "[group]\r\ncount=$2\r\n1=A\r\n2=B\r\n[1]\r\ncount=0x2\r\n[2]\r\ncount=0X1\r\n",
         {"A(2)", " No Name!", " No Name!", "B(1)", " No Name!"}},
        {"a negative group count", "[group]\r\ncount=-1\r\n1=A\r\n", {}},
        {"a negative entry count",
         "[group]\r\ncount=1\r\n1=Drums\r\n[1]\r\ncount=-1\r\n1_info=a\r\n",
         {"Drums(-1)"}},
        {"counts that are no numbers", "[group]\r\ncount=two\r\n1=A\r\n", {}},
        {"an entry count that is no number",
         "[group]\r\ncount=1\r\n1=A\r\n[1]\r\ncount=3x\r\n1_info=a\r\n",
         {"A(0)"}},
        {"empty name and empty entry",
         "[group]\r\ncount=1\r\n1=\r\n[1]\r\ncount=2\r\n1_info=\r\n2_info=b\r\n",
         {"(2)", " ", " b"}},
        {"stale keys beyond the counts",
         "[group]\r\ncount=2\r\n1=A\r\n2=B\r\n3=C\r\n[1]\r\ncount=1\r\n1_info=a\r\n2_info=old\r\n[2]"
         "\r\ncount=0\r\n[3]\r\ncount=1\r\n1_info=c\r\n",
         {"A(1)", " a", "B(0)"}},
        {"names without case, blanks around them",
         "[GROUP]\r\n COUNT = 1 \r\n1 = Drums \r\n[1]\r\nCount=1\r\n1_INFO=Kick\r\n",
         {"Drums(1)", " Kick"}},
    };
    // Each case gets a fresh window and removes sel.ini after it, so no case sees a file or tree
    // from the one before.
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.file)
            WriteAppFile("sel.ini", c.file);
        CreateMain();
        std::vector<std::string> want = c.tree;
        EXPECT_EQ(TreeLines(Tree()), want);
        EXPECT_EQ(WrongImages(Tree()), "");
        // Loading leaves Selected() at nullptr even when nodes were added.
        EXPECT_EQ(Tree()->Selected(), nullptr) << "loading selects nothing";
        DestroyMain();
        std::remove(Dir().File("App/sel.ini").c_str());
    }
}

TEST_F(GroupTreeTest, ClearGroupsRemovesTheStoredNodeAndLoadGroupsAppends)
{
    // Without FormCreate the tree still holds the form data's single node "fsaf" with picture 23,
    // which shows that LoadGroups does not empty the tree by itself.
    frmTirl = new TfrmTirl(Application); // the form data alone, without FormCreate
    EXPECT_EQ(TreeLines(Tree()), (std::vector<std::string>{"fsaf"}));
    EXPECT_EQ(Tree()->Items().Item(0)->ImageIndex(), 23);
    // ProgramDir is set by hand here, since no start-up ran before LoadGroups reads sel.ini.
    ProgramDir = kProgramDir;
    WriteAppFile("sel.ini", Ini({"[group]", "count=1", "1=A", "[1]", "count=1", "1_info=a"}));
    frmTirl->LoadGroups();
    EXPECT_EQ(TreeLines(Tree()), (std::vector<std::string>{"fsaf", "A(1)", " a"})) << "new nodes go last";
    // ClearGroups removes every node, the stored "fsaf" included, leaving Count() at 0.
    frmTirl->ClearGroups();
    EXPECT_EQ(Tree()->Items().Count(), 0);
}

// A group count of 2147483647 with one name yields kMaxSelGroups groups, "A(0)" then "No Name!(0)"
// to the end. An entry count of 0x7FFFFFFF keeps its number in the text but stops at
// kMaxSelEntries entries, and group B after it still loads.
TEST_F(GroupTreeTest, HugeCountsAreCappedSoThatTheStartEnds)
{
    // Every missing key reads as "No Name!", so a count alone could ask for any number of nodes.
    const struct
    {
        const char* name;
        std::string file;
        int nodes;
        std::vector<std::string> head;
        std::string last;
    } cases[] = {
        {"group count",
         Ini({"[group]", "count=2147483647", "1=A"}),
         kMaxSelGroups,
         {"A(0)", "No Name!(0)"},
         "No Name!(0)"},
        {"entry count",
         Ini({"[group]", "count=2", "1=A", "2=B", "[1]", "count=0x7FFFFFFF", "1_info=a"}),
         2 + kMaxSelEntries,
         {"A(2147483647)", " a", " No Name!"},
         "B(0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAppFile("sel.ini", c.file);
        CreateMain();
        // The node count covers groups and entries alike, so the second case expects its two
        // groups plus the capped entries.
        EXPECT_EQ(Tree()->Items().Count(), c.nodes);
        std::vector<std::string> lines = TreeLines(Tree());
        EXPECT_EQ(lines.back(), c.last);
        // Shrinking to the head's length compares only the first lines; a shorter tree would be
        // padded with empty strings and fail.
        lines.resize(c.head.size());
        EXPECT_EQ(lines, c.head);
        DestroyMain();
    }
}

TEST_F(GroupTreeTest, OneAbsurdCountKeepsEveryOtherGroupWhole)
{
    // The groups share the entry cap: those that ask for little get all of it, and the
    // absurd ones split the rest, wherever they stand.
    WriteAppFile("sel.ini", Ini({"[group]",          "count=5",      "1=Drums",      "2=Huge",
                                 "3=Voices",         "4=Fx",         "5=Also huge",  "[1]",
                                 "count=2",          "1_info=Kick",  "2_info=Snare", "[2]",
                                 "count=2147483647", "1_info=first", "[3]",          "count=1",
                                 "1_info=Hello",     "[4]",          "count=0",      "[5]",
                                 "count=0x7FFFFFFF"}));
    // The small groups take 2 + 1 + 0 = 3 entries and the two absurd ones split the rest, the
    // first taking one more. With a cap of 10, huge would be (10 - 3) / 2 = 3, Huge would get 4
    // and Also huge 3, summing to 10; the sum checked below holds only when kMaxSelEntries - 3 is
    // odd.
    const int huge = (kMaxSelEntries - 3) / 2;
    CreateMain();
    // Asserted because Group() below returns nullptr if fewer groups were built.
    ASSERT_EQ(Tree()->Items().Count(), 5 + kMaxSelEntries);
    const std::vector<std::string> groups = {"Drums(2)", "Huge(2147483647)", "Voices(1)", "Fx(0)",
                                             "Also huge(2147483647)"};
    const std::vector<int> entries = {2, huge + 1, 1, 0, huge};
    for (int g = 0; g < 5; ++g) {
        EXPECT_EQ(Group(g)->Text(), groups[g]);
        EXPECT_EQ(Group(g)->Count(), entries[g]) << groups[g];
    }
    // An absurd group keeps its real first entry; only its missing ones read "No Name!".
    EXPECT_EQ(Group(1)->Item(0)->Text(), "first");
    EXPECT_EQ(Group(2)->Item(0)->Text(), "Hello");

    // The close writes every group back, and the next start finds them all.
    tirl::vcl::Dispatch([] { frmTirl->Close(); });
    Application->ResetTerminated();
    // The file is read back directly: the saved counts are the capped numbers of entries in the
    // tree, not the 2147483647 that was asked for.
    TIniFile ini(ProgramDir + "sel.ini");
    EXPECT_EQ(ini.ReadInteger("group", "count", -1), 5);
    EXPECT_EQ(ini.ReadString("group", "3", ""), "Voices");
    EXPECT_EQ(ini.ReadInteger("3", "count", -1), 1);
    EXPECT_EQ(ini.ReadString("3", "1_info", ""), "Hello");
    EXPECT_EQ(ini.ReadInteger("2", "count", -1), huge + 1);
    EXPECT_EQ(ini.ReadInteger("5", "count", -1), huge);
    DestroyMain();
    CreateMain();
    EXPECT_EQ(Tree()->Items().Count(), 5 + kMaxSelEntries);
    for (int g = 0; g < 5; ++g)
        EXPECT_EQ(Group(g)->Count(), entries[g]) << groups[g];
    EXPECT_EQ(Group(2)->Text(), "Voices(1)");
    // After the second start the text shows the saved count, so "Also huge" now reads huge instead
    // of 2147483647.
    EXPECT_EQ(Group(4)->Text(), "Also huge(" + std::to_string(huge) + ")");
}

TEST_F(GroupTreeTest, ARealisticFileLoadsWhole)
{
    // 1000 groups of 20 named-less entries give 1000 + 20000 = 21000 nodes, so this passes only if
    // kMaxSelGroups is at least 1000 and kMaxSelEntries at least 20000.
    std::vector<std::string> lines{"[group]", "count=1000"};
    for (int g = 1; g <= 1000; ++g)
        lines.push_back(std::to_string(g) + "=G" + std::to_string(g));
    for (int g = 1; g <= 1000; ++g) {
        lines.push_back("[" + std::to_string(g) + "]");
        lines.push_back("count=20");
    }
    WriteAppFile("sel.ini", Ini(lines));
    CreateMain();
    EXPECT_EQ(Tree()->Items().Count(), 1000 * 21);
    EXPECT_EQ(Group(999)->Text(), "G1000(20)");
    EXPECT_EQ(Group(999)->Item(19)->Text(), "No Name!");
}

// ---------------------------------------------------------------------------------------
// Saving

TEST_F(GroupTreeTest, WithoutSelIniTheCloseWritesOnlyTheGroupCount)
{
    // With no sel.ini and an empty tree, SaveGroups still creates the file with the [group]
    // section and count=0.
    CreateMain();
    frmTirl->SaveGroups();
    EXPECT_EQ(AppFile("sel.ini"), Ini({"[group]", "count=0"}));
}

TEST_F(GroupTreeTest, AFileWrittenFromScratchHoldsTheKeysInTreeOrder)
{
    CreateMain();
    // The text "Drums(5)" is saved as name "Drums" and count 2: the name is cut at its first "(",
    // and the count comes from the children, not the text.
    AddGroup("Drums(5)", {"Kick", "Snare"});
    AddGroup("Voices(1)", {});
    frmTirl->SaveGroups();
    // The names or entries are written before count, so a new file lists count last in each
    // section.
    EXPECT_EQ(AppFile("sel.ini"), Ini({"[group]", "1=Drums", "2=Voices", "count=2", "[1]", "1_info=Kick",
                                       "2_info=Snare", "count=2", "[2]", "count=0"}));
}

TEST_F(GroupTreeTest, LoadAndSaveWithoutChangesRewritesTheSameKeys)
{
    // Everything but the keys the reader reads stays byte for byte; names are cut at
    // their first "(", missing texts become "No Name!", counts the true numbers.
    WriteAppFile("sel.ini",
                 Ini({"; groups", "[group]",   "count=$4",    "1=Fx(old)", "3=",       "other=kept",   "",
                      "[1]",      "count=0x2", "1_info=a(1)", "[2]",       "count=-1", "1_info=stale", "[3]",
                      "2_info=b", "count=2",   "[4]",         "count=1",   "1_info=d", "2_info=stale"}));
    // count=$4 and count=0x2 load as 4 and 2; group 2 has no name and count -1, group 3 has an
    // empty name and its count after its keys.
    CreateMain();
    EXPECT_EQ(TreeLines(Tree()), (std::vector<std::string>{"Fx(old)(2)", " a(1)", " No Name!", "No Name!(-1)",
                                                           "(2)", " No Name!", " b", "No Name!(1)", " d"}));
    frmTirl->SaveGroups();
    // Keys already present are rewritten in place, new ones are added at the end of their section
    // before its blank line, count=-1 becomes count=0 because group 2 has no entries, and keys
    // beyond the counts stay. Entry texts like "a(1)" are kept whole; only group names are cut.
    EXPECT_EQ(AppFile("sel.ini"), Ini({"; groups",
                                       "[group]",
                                       "count=4",
                                       "1=Fx",
                                       "3=",
                                       "other=kept",
                                       "2=No Name!",
                                       "4=No Name!",
                                       "",
                                       "[1]",
                                       "count=2",
                                       "1_info=a(1)",
                                       "2_info=No Name!",
                                       "[2]",
                                       "count=0",
                                       "1_info=stale",
                                       "[3]",
                                       "2_info=b",
                                       "count=2",
                                       "1_info=No Name!",
                                       "[4]",
                                       "count=1",
                                       "1_info=d",
                                       "2_info=stale"}));
}

TEST_F(GroupTreeTest, ARemovedGroupLeavesStaleKeysThatTheNextStartDoesNotRead)
{
    WriteAppFile("sel.ini", Ini({"[group]", "1=A", "2=B", "3=C", "count=3", "[1]", "1_info=a", "count=1",
                                 "[2]", "count=0", "[3]", "1_info=c", "count=1"}));
    CreateMain();
    // Removing the third group saves count=2, yet 3=C and section [3] stay in the file.
    Group(2)->Delete();
    frmTirl->SaveGroups();
    EXPECT_EQ(AppFile("sel.ini"), Ini({"[group]", "1=A", "2=B", "3=C", "count=2", "[1]", "1_info=a",
                                       "count=1", "[2]", "count=0", "[3]", "1_info=c", "count=1"}));
    DestroyMain();
    CreateMain();
    // The next start reads only two groups, so the stale [3] never shows.
    EXPECT_EQ(TreeLines(Tree()), (std::vector<std::string>{"A(1)", " a", "B(0)"}));
}

TEST_F(GroupTreeTest, ARemovedEntryLeavesItsOldKeyUnread)
{
    WriteAppFile("sel.ini",
                 Ini({"[group]", "1=A", "count=1", "[1]", "1_info=x", "2_info=y", "3_info=z", "count=3"}));
    CreateMain();
    // Removing the first entry shifts y and z down to 1_info and 2_info; the old 3_info=z stays
    // past count=2.
    Group(0)->Item(0)->Delete();
    frmTirl->SaveGroups();
    EXPECT_EQ(AppFile("sel.ini"),
              Ini({"[group]", "1=A", "count=1", "[1]", "1_info=y", "2_info=z", "3_info=z", "count=2"}));
    DestroyMain();
    CreateMain();
    EXPECT_EQ(TreeLines(Tree()), (std::vector<std::string>{"A(2)", " y", " z"}));
}

TEST_F(GroupTreeTest, RemovingTheFirstGroupRenumbersTheOthers)
{
    WriteAppFile("sel.ini", Ini({"[group]", "1=A", "2=B", "count=2", "[1]", "1_info=a", "count=1", "[2]",
                                 "1_info=b1", "2_info=b2", "count=2"}));
    CreateMain();
    // With A gone, B is written as group 1, overwriting [1] with B's two entries and count=2.
    Group(0)->Delete();
    frmTirl->SaveGroups();
    DestroyMain();
    CreateMain();
    // Reloading finds only B with both entries, since [group] count is now 1.
    EXPECT_EQ(TreeLines(Tree()), (std::vector<std::string>{"B(2)", " b1", " b2"}));
}

TEST_F(GroupTreeTest, AFailedWriteEndsTheCloseAtSelIni)
{
    CreateMain();
    AddGroup("A(0)", {});
    // A directory at sel.ini's path makes the write fail when the file is flushed.
    std::filesystem::create_directory(Dir().File("App/sel.ini")); // no file can take its place
    try {
        frmTirl->SaveGroups();
        ADD_FAILURE() << "SaveGroups did not fail";
    } catch (const EIniFileException& e) {
        // The message names the path as the engine forms it from ProgramDir.
        EXPECT_EQ(e.Message(), "Unable to write to D:\\App\\sel.ini");
    }

    // The close passes the error on before settings.ini and Key.ini.
    TCloseAction action = caHide;
    // FormClose lets the error through, and since neither settings.ini nor Key.ini exists
    // afterwards, sel.ini is written before them in the close.
    EXPECT_THROW(frmTirl->FormClose(frmTirl, action), EIniFileException);
    EXPECT_FALSE(AppFileExists("settings.ini"));
    EXPECT_FALSE(AppFileExists("Key.ini"));
}

TEST_F(GroupTreeTest, TheCloseWritesTheTree)
{
    CreateMain();
    // "A(7)" is saved as A with count 1, its one real entry.
    AddGroup("A(7)", {"x"});
    TCloseAction action = caHide;
    frmTirl->FormClose(frmTirl, action);
    EXPECT_EQ(AppFile("sel.ini"), Ini({"[group]", "1=A", "count=1", "[1]", "1_info=x", "count=1"}));
}

// ---------------------------------------------------------------------------------------
// The right-button press and the menu

TEST_F(GroupTreeTest, ARightPressSelectsAndOpensTheMenuBesideTheWindow)
{
    CreateMain();
    AddGroup("Drums(2)", {"Kick", "Snare"});
    AddGroup("Voices(0)", {});
    // Only the position changes, so the menu's offset can be worked out from (100, 50).
    frmTirl->SetBounds(100, 50, frmTirl->Width(), frmTirl->Height());
    TSeSkinPopupMenu* menu = frmTirl->ssTreeMenu;

    // The menu opens at the press plus the window's place and 60 down: (10, 20) with the
    // window at (100, 50) opens at (110, 130).
    frmTirl->sstMainMouseDown(Tree(), TMouseButton::mbRight, 0, 10, 20);
    ASSERT_TRUE(menu->IsOpen());
    EXPECT_EQ(menu->MenuWidget()->pos(), QPoint(110, 130));
    menu->CloseUp();

    struct
    {
        const char* name;
        Qt::MouseButton button;
        // group -1 presses empty space below the rows.
        int group, entry;   // the row pressed; group -1: empty space
        int selectedBefore; // a top-level index, -1 none
        bool opens;
        // "*" skips the selection check; "" means nothing selected.
        const char* selectedAfter;
    } cases[] = {
        {"right on a group", Qt::RightButton, 1, -1, -1, true, "Voices(0)"},
        {"right on an entry", Qt::RightButton, 0, 1, 1, true, "Snare"},
        {"right on empty space keeps the selection", Qt::RightButton, -1, -1, 1, true, "Voices(0)"},
        {"right on empty space with nothing selected", Qt::RightButton, -1, -1, -1, true, ""},
        {"left on a group", Qt::LeftButton, 1, -1, 0, false, "*"},
        {"middle on a group", Qt::MiddleButton, 1, -1, 0, false, "Drums(2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tree()->SetSelected(c.selectedBefore < 0 ? nullptr : Group(c.selectedBefore));
        // (5, 300) is meant to lie below every row; the assert below checks that it hits no node.
        QPoint at(5, 300);
        if (c.group >= 0) {
            QTreeWidgetItem* item = View()->topLevelItem(c.group);
            // RowPoint expands all rows first, so an entry row has a visible rect to press.
            at = RowPoint(c.entry < 0 ? item : item->child(c.entry));
        }
        // Guards the table: the point must hit a node exactly when a row is meant, or the case
        // would test the wrong press.
        ASSERT_EQ(Tree()->GetNodeAt(at.x(), at.y()) == nullptr, c.group < 0) << at.x() << "," << at.y();
        // The press and release go through the viewport, so the tree's own mouse-down handling
        // runs as for a real click.
        Press(c.button, at);
        EXPECT_EQ(menu->IsOpen(), c.opens);
        if (c.opens) {
            // PopupRect gives where the menu lands for the same point plus the window's place and
            // 60 down, so the check holds even where the menu is moved to fit.
            const TRect r = menu->PopupRect(at.x() + 100, at.y() + 50 + 60);
            EXPECT_EQ(menu->MenuWidget()->pos(), QPoint(r.Left, r.Top));
        }
        TTreeNode* sel = Tree()->Selected();
        if (std::string(c.selectedAfter) != "*") {
            EXPECT_EQ(sel ? sel->Text() : "", c.selectedAfter);
        }
        // Closing after each case lets the next case's IsOpen() reflect only its own press.
        menu->CloseUp();
    }
}

TEST_F(GroupTreeTest, TheMenuSwitchesItsItemsBySelectionAndNeverTheActions)
{
    CreateMain();
    AddGroup("Drums(1)", {"Kick"});
    TfrmTirl* f = frmTirl;
    // The separators are left out; they are checked apart below.
    TMenuItem* items[] = {f->ciPlay,   f->ciStop,   f->ciPlayLoop,    f->ciAppend,      f->ciModify,
                          f->ciRemove, f->ciSaveas, f->ciAppendGroup, f->ciModifyGroup, f->ciRemoveGroup};
    const struct
    {
        const char* name;
        TTreeNode* select;
        std::string enabled; // one letter per item above
    } cases[] = {
        {"nothing selected", nullptr, "---+---+--"},
        {"a group selected", Group(0), "---+---+++"},
        {"an entry selected", Group(0)->Item(0), "++++++++--"},
    };
    // The same table twice in turns, so that every state is reached from every other.
    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            Tree()->SetSelected(c.select);
            // Popup fires OnPopup, which sets the items' Enabled from the selection before they
            // are read.
            f->ssTreeMenu->Popup(200, 200);
            std::string got;
            for (TMenuItem* it : items)
                got += it->Enabled() ? '+' : '-';
            EXPECT_EQ(got, c.enabled);
            EXPECT_TRUE(f->CustomItem13->Enabled() && f->CustomItem14->Enabled()) << "separators untouched";
            // Every action in alMain stays enabled whatever is selected, so the switching is done
            // on the menu items alone.
            for (int i = 0; i < f->alMain->ActionCount(); ++i)
                EXPECT_TRUE(f->alMain->Actions(i)->Enabled()) << f->alMain->Actions(i)->Name;
            f->ssTreeMenu->CloseUp();
        }
}

} // namespace
