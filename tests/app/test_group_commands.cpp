// The group tree's ten commands: what each does to the tree and which questions and dialogs
// it shows, as one table; none sends a movie variable or writes a file.
#include "appfixture.h"
#include "dialogs/uGroupEdit.h"
#include "dialogs/uItemEdit.h"
#include "skin/skinctrls.h"
#include "skin/skinmenu.h"
#include "skin/skintree.h"
#include "vcl/actnlist.h"
#include "vcl/comctrls.h"
#include "vcl/formframe.h"

#include <QToolButton>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using tirl::test::AppTest;
using tirl::test::SameCalls;
using tirl::vcl::ModalKind;
using tirl::vcl::ModalRequest;
using tirl::vcl::ModalSeam;
using tirl::vcl::UserClick;

// A modal answer of the table.
enum class Reply
{
    // Confirmation answers map to mrYes, mrNo and mrCancel.
    ItemOk,     // fills the sound-entry dialog's name (`text`) and a path, then OK
    ItemCancel, // types into the dialog, then Cancel
    ItemClose,  // types into the dialog, then the frame's close button
    GroupOk,    // fills the group-caption dialog with `text`, then OK
    // Types "typed" into the caption edit and clicks Cancel.
    GroupCancel,
    // Types "typed" and clicks the frame's close button.
    GroupClose,
    Yes,
    No,
    CloseBox, // the confirmation's frame: 2
    // Sets the chosen file to D:\App\saved.ini and returns 1.
    SaveOk,
    // Returns 0, which reports the save dialog as cancelled.
    SaveCancel,
};
// One queued answer to a modal request. `text` is read only by ItemOk and GroupOk.
struct Answer
{
    Reply reply;
    std::string text;
};

// How the command is chosen: from the tree's menu as the user does, or by executing its
// action (for the states the menu does not offer).
enum class Via
{
    // Opens the tree's popup menu and chooses the action's item. UserChoose failing means the menu
    // does not offer it in this state.
    Menu,
    // Runs the action's Execute through Dispatch.
    Action
};

struct CommandCase
{
    const char* name;
    std::vector<std::string> before; // groups, and entries indented by one blank
    std::string select;              // "" nothing; "Drums(2)" a group; "Drums(2)/Snare" an entry
    const char* command;             // the action's name
    Via via;
    // Queued in order, one for each modal request the command is expected to make.
    std::vector<Answer> answers;
    // In the form Lines gives, including any image note.
    std::vector<std::string> after;
    std::string selected; // afterwards, as `select`; "*" the tree's own choice
    // What the modal answers recorded, compared in order.
    std::vector<std::string> seen;
};

class GroupCommandTest : public AppTest
{
protected:
    TTreeView* Tree() const { return frmTirl->sstMain; }

    // Rebuilds the tree from lines. A line starting with a blank becomes a child of the last group
    // line, with that blank dropped. Entries get image 23 and groups image 5, the values Lines
    // treats as correct.
    void Build(const std::vector<std::string>& lines)
    {
        Tree()->Items().Clear();
        TTreeNode* group = nullptr;
        for (const auto& l : lines) {
            TTreeNode* n =
                l[0] == ' ' ? Tree()->Items().AddChild(group, l.substr(1)) : Tree()->Items().Add(nullptr, l);
            if (l[0] != ' ')
                group = n;
            n->SetImageIndex(l[0] == ' ' ? 23 : 5);
            n->SetSelectedIndex(l[0] == ' ' ? 23 : 5);
        }
    }

    // Reverses Build. A node whose image or selected index differs from 5 for a root or 23 for a
    // child gets a note, e.g. " Kick [images 5/5]", so wrong images show up in the comparison.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < Tree()->Items().Count(); ++i) {
            TTreeNode* n = Tree()->Items().Item(i);
            std::string img;
            int want = n->Parent() ? 23 : 5;
            if (n->ImageIndex() != want || n->SelectedIndex() != want)
                img = " [images " + std::to_string(n->ImageIndex()) + "/" +
                      std::to_string(n->SelectedIndex()) + "]";
            out.push_back((n->Parent() ? " " : "") + n->Text() + img);
        }
        return out;
    }

    // Gives "Group/Entry" for a child, the text alone for a root, and "" for null. An entry with
    // empty text gives "Drums(2)/".
    static std::string PathOf(TTreeNode* n)
    {
        if (!n)
            return "";
        return n->Parent() ? n->Parent()->Text() + "/" + n->Text() : n->Text();
    }

    // Returns the first node whose path matches, or nullptr.
    TTreeNode* Find(const std::string& path) const
    {
        for (int i = 0; i < Tree()->Items().Count(); ++i)
            if (PathOf(Tree()->Items().Item(i)) == path)
                return Tree()->Items().Item(i);
        return nullptr;
    }

    // Looks the action up by Name in the main form's action list.
    TAction* ActionNamed(const std::string& name) const
    {
        for (int i = 0; i < frmTirl->alMain->ActionCount(); ++i)
            if (frmTirl->alMain->Actions(i)->Name == name)
                return frmTirl->alMain->Actions(i);
        return nullptr;
    }

    // Searches only the top-level items of the tree menu for the one bound to `a`.
    TMenuItem* ItemOf(TAction* a) const
    {
        TMenuItem* items = frmTirl->ssTreeMenu->Items();
        for (int i = 0; i < items->Count(); ++i)
            if (items->Item(i)->Action() == a)
                return items->Item(i);
        return nullptr;
    }

    // Queues one handler per answer. Each handler checks that the request is the kind it expects,
    // records what was shown before filling anything in, then acts as the user would.
    void Push(const Answer& a)
    {
        ModalSeam::Push([this, a](ModalRequest& r) -> int {
            switch (a.reply) {
            case Reply::ItemOk:
            case Reply::ItemCancel:
            case Reply::ItemClose: {
                auto* d = dynamic_cast<TfrmItemEdit*>(r.form);
                if (!d)
                    return Unexpected(r, "the sound-entry dialog");
                // Records the edits as shown, e.g. "item dialog name= path=" for Append or
                // "name=Snare path=" for Modify.
                seen.push_back("item dialog name=" + FromWide(d->edtSoundName->Text()) +
                               " path=" + FromWide(d->edtSoundPath->Text()));
                // Cancel and close also type "typed", so the table proves that nothing typed
                // reaches the tree unless OK is pressed.
                d->edtSoundName->SetText(ToWide(a.reply == Reply::ItemOk ? a.text : "typed"));
                d->edtSoundPath->SetText(u"D:\\App\\sounds\\x.wav");
                if (a.reply == Reply::ItemOk)
                    UserClick(d->SeSkinButton1);
                else if (a.reply == Reply::ItemCancel)
                    UserClick(d->SeSkinButton2);
                else
                    d->FrameWindow()->CloseButton()->click();
                // Returns what the click left as the dialog's result, so the command sees it as
                // the showing's result.
                return d->ModalResult();
            }
            case Reply::GroupOk:
            case Reply::GroupCancel:
            case Reply::GroupClose: {
                auto* d = dynamic_cast<TfrmGroupEdit*>(r.form);
                if (!d)
                    return Unexpected(r, "the group-caption dialog");
                seen.push_back("group dialog caption=" + FromWide(d->edtGroupName->Text()));
                d->edtGroupName->SetText(ToWide(a.reply == Reply::GroupOk ? a.text : "typed"));
                if (a.reply == Reply::GroupOk)
                    UserClick(d->SeSkinButton1);
                else if (a.reply == Reply::GroupCancel)
                    UserClick(d->SeSkinButton2);
                else
                    d->FrameWindow()->CloseButton()->click();
                return d->ModalResult();
            }
            case Reply::Yes:
            case Reply::No:
            case Reply::CloseBox:
                if (r.kind != ModalKind::Confirm)
                    return Unexpected(r, "a confirmation");
                seen.push_back("confirm " + r.caption + ": " + r.text);
                // Yes maps to mrYes and No to mrNo; CloseBox maps to mrCancel.
                return a.reply == Reply::Yes ? mrYes : a.reply == Reply::No ? mrNo : mrCancel;
            case Reply::SaveOk:
            case Reply::SaveCancel:
                if (r.kind != ModalKind::SaveFile)
                    return Unexpected(r, "the save dialog");
                seen.push_back("save dialog");
                if (a.reply == Reply::SaveCancel)
                    return 0;
                r.fileName = "D:\\App\\saved.ini";
                return 1;
            }
            return 0;
        });
    }

    // Records the mismatch in `seen`, which makes the case's comparison fail. It then dismisses
    // the request: mrCancel for a form, 0 for a system dialog.
    int Unexpected(const ModalRequest& r, const char* wanted)
    {
        seen.push_back("unexpected '" + r.caption + "' '" + r.text + "' instead of " + wanted);
        return r.kind == ModalKind::Form ? int(mrCancel) : 0;
    }

    std::vector<std::string> seen;
};

// Each group's count matches its entries; Voices has none.
const std::vector<std::string> kDrums{"Drums(2)", " Kick", " Snare", "Voices(0)"};

TEST_F(GroupCommandTest, EachCommandChangesTheTreeAsItShould)
{
    const std::string sureSound = "confirm Confirm: Are you sure to remove this sound?";
    const std::string sureGroup = "confirm Confirm: Are you sure to remove this group?";
    const std::string emptyItem = "item dialog name= path=";
    // Group counts are recomputed from the entries. "Remove rebuilds a stale count" turns Drums(7)
    // with three entries into Drums(2) once b is removed. Cancelling Modify Group on Drums(2) with
    // three entries leaves Drums(3). The dialog is offered the text before the first "(", as in
    // A(B(2) → "A" or Fx(old)(2) → "Fx". A caption starting with "(" adds nothing.
    const CommandCase cases[] = {
        // Append
        {"Append on a group, OK",
         kDrums,
         "Drums(2)",
         "actAppend",
         Via::Menu,
         {{Reply::ItemOk, "Clap"}},
         {"Drums(2)", " Kick", " Snare", " Clap", "Voices(0)"},
         "Drums(2)/Clap",
         {emptyItem}},
        {"Append with an entry selected goes after the group's last entry",
         kDrums,
         "Drums(2)/Kick",
         "actAppend",
         Via::Menu,
         {{Reply::ItemOk, "Clap"}},
         {"Drums(2)", " Kick", " Snare", " Clap", "Voices(0)"},
         "Drums(2)/Clap",
         {emptyItem}},
        {"Append, Cancel: an empty entry stays",
         kDrums,
         "Drums(2)",
         "actAppend",
         Via::Menu,
         {{Reply::ItemCancel, ""}},
         {"Drums(2)", " Kick", " Snare", " ", "Voices(0)"},
         "Drums(2)/",
         {emptyItem}},
        {"Append, frame closed: an empty entry stays",
         kDrums,
         "Voices(0)",
         "actAppend",
         Via::Menu,
         {{Reply::ItemClose, ""}},
         {"Drums(2)", " Kick", " Snare", "Voices(0)", " "},
         "Voices(0)/",
         {emptyItem}},
        {"Append with nothing selected", kDrums, "", "actAppend", Via::Menu, {}, kDrums, "", {}},
        // Modify
        {"Modify, OK",
         kDrums,
         "Drums(2)/Snare",
         "actModify",
         Via::Menu,
         {{Reply::ItemOk, "Clap"}},
         {"Drums(2)", " Kick", " Clap", "Voices(0)"},
         "Drums(2)/Clap",
         {"item dialog name=Snare path="}},
        {"Modify, Cancel",
         kDrums,
         "Drums(2)/Snare",
         "actModify",
         Via::Menu,
         {{Reply::ItemCancel, ""}},
         kDrums,
         "Drums(2)/Snare",
         {"item dialog name=Snare path="}},
        {"Modify, frame closed",
         kDrums,
         "Drums(2)/Snare",
         "actModify",
         Via::Menu,
         {{Reply::ItemClose, ""}},
         kDrums,
         "Drums(2)/Snare",
         {"item dialog name=Snare path="}},
        {"Modify on a group", kDrums, "Drums(2)", "actModify", Via::Action, {}, kDrums, "Drums(2)", {}},
        {"Modify with nothing selected", kDrums, "", "actModify", Via::Action, {}, kDrums, "", {}},
        // Remove
        {"Remove, Yes",
         kDrums,
         "Drums(2)/Kick",
         "actRemove",
         Via::Menu,
         {{Reply::Yes, ""}},
         {"Drums(1)", " Snare", "Voices(0)"},
         "*",
         {sureSound}},
        {"Remove the only entry, Yes",
         {"Drums(1)", " Kick"},
         "Drums(1)/Kick",
         "actRemove",
         Via::Menu,
         {{Reply::Yes, ""}},
         {"Drums(0)"},
         "*",
         {sureSound}},
        {"Remove rebuilds a stale count",
         {"Drums(7)", " a", " b", " c"},
         "Drums(7)/b",
         "actRemove",
         Via::Menu,
         {{Reply::Yes, ""}},
         {"Drums(2)", " a", " c"},
         "*",
         {sureSound}},
        {"Remove, No",
         kDrums,
         "Drums(2)/Kick",
         "actRemove",
         Via::Menu,
         {{Reply::No, ""}},
         kDrums,
         "Drums(2)/Kick",
         {sureSound}},
        {"Remove, box closed",
         kDrums,
         "Drums(2)/Kick",
         "actRemove",
         Via::Menu,
         {{Reply::CloseBox, ""}},
         kDrums,
         "Drums(2)/Kick",
         {sureSound}},
        {"Remove on a group", kDrums, "Drums(2)", "actRemove", Via::Action, {}, kDrums, "Drums(2)", {}},
        {"Remove with nothing selected", kDrums, "", "actRemove", Via::Action, {}, kDrums, "", {}},
        // Save as
        {"Save as, OK",
         kDrums,
         "Drums(2)/Kick",
         "actSaveAs",
         Via::Menu,
         {{Reply::SaveOk, ""}},
         kDrums,
         "Drums(2)/Kick",
         {"save dialog"}},
        {"Save as, Cancel",
         kDrums,
         "Drums(2)/Kick",
         "actSaveAs",
         Via::Menu,
         {{Reply::SaveCancel, ""}},
         kDrums,
         "Drums(2)/Kick",
         {"save dialog"}},
        {"Save as on a group", kDrums, "Drums(2)", "actSaveAs", Via::Action, {}, kDrums, "Drums(2)", {}},
        // Append Group
        {"Append Group, OK",
         kDrums,
         "",
         "actAppendGroup",
         Via::Menu,
         {{Reply::GroupOk, "Fx"}},
         {"Drums(2)", " Kick", " Snare", "Voices(0)", "Fx(0)"},
         "Fx(0)",
         {"group dialog caption="}},
        {"Append Group with an entry selected",
         kDrums,
         "Drums(2)/Kick",
         "actAppendGroup",
         Via::Menu,
         {{Reply::GroupOk, "Fx"}},
         {"Drums(2)", " Kick", " Snare", "Voices(0)", "Fx(0)"},
         "Fx(0)",
         {"group dialog caption="}},
        {"Append Group, Cancel",
         kDrums,
         "Drums(2)",
         "actAppendGroup",
         Via::Menu,
         {{Reply::GroupCancel, ""}},
         kDrums,
         "*",
         {"group dialog caption="}},
        {"Append Group, frame closed",
         kDrums,
         "Drums(2)",
         "actAppendGroup",
         Via::Menu,
         {{Reply::GroupClose, ""}},
         kDrums,
         "*",
         {"group dialog caption="}},
        {"Append Group with a caption that begins with (",
         kDrums,
         "",
         "actAppendGroup",
         Via::Menu,
         {{Reply::GroupOk, "(x)"}},
         kDrums,
         "*",
         {"group dialog caption="}},
        {"Append Group with A(B",
         kDrums,
         "",
         "actAppendGroup",
         Via::Menu,
         {{Reply::GroupOk, "A(B"}},
         {"Drums(2)", " Kick", " Snare", "Voices(0)", "A(0)"},
         "A(0)",
         {"group dialog caption="}},
        // Modify Group
        {"Modify Group, OK",
         kDrums,
         "Drums(2)",
         "actModifyGroup",
         Via::Menu,
         {{Reply::GroupOk, "Beats"}},
         {"Beats(2)", " Kick", " Snare", "Voices(0)"},
         "Beats(2)",
         {"group dialog caption=Drums"}},
        {"Modify Group, Cancel: the count catches up",
         {"Drums(2)", " a", " b", " c"},
         "Drums(2)",
         "actModifyGroup",
         Via::Menu,
         {{Reply::GroupCancel, ""}},
         {"Drums(3)", " a", " b", " c"},
         "Drums(3)",
         {"group dialog caption=Drums"}},
        {"Modify Group, frame closed",
         {"Drums(2)", " a", " b", " c"},
         "Drums(2)",
         "actModifyGroup",
         Via::Menu,
         {{Reply::GroupClose, ""}},
         {"Drums(3)", " a", " b", " c"},
         "Drums(3)",
         {"group dialog caption=Drums"}},
        {"Modify Group to A(B",
         kDrums,
         "Drums(2)",
         "actModifyGroup",
         Via::Menu,
         {{Reply::GroupOk, "A(B"}},
         {"A(B(2)", " Kick", " Snare", "Voices(0)"},
         "A(B(2)",
         {"group dialog caption=Drums"}},
        {"Modify Group on A(B(2) offers A",
         {"A(B(2)", " a", " b"},
         "A(B(2)",
         "actModifyGroup",
         Via::Menu,
         {{Reply::GroupCancel, ""}},
         {"A(2)", " a", " b"},
         "A(2)",
         {"group dialog caption=A"}},
        {"Modify Group on Fx(old)(2) offers Fx",
         {"Fx(old)(2)"},
         "Fx(old)(2)",
         "actModifyGroup",
         Via::Menu,
         {{Reply::GroupCancel, ""}},
         {"Fx(0)"},
         "Fx(0)",
         {"group dialog caption=Fx"}},
        {"Modify Group on an entry",
         kDrums,
         "Drums(2)/Kick",
         "actModifyGroup",
         Via::Action,
         {},
         kDrums,
         "Drums(2)/Kick",
         {}},
        {"Modify Group with nothing selected", kDrums, "", "actModifyGroup", Via::Action, {}, kDrums, "", {}},
        // Remove Group
        {"Remove Group, Yes",
         {"Drums(3)", " a", " b", " c", "Voices(0)"},
         "Drums(3)",
         "actRemoveGroup",
         Via::Menu,
         {{Reply::Yes, ""}},
         {"Voices(0)"},
         "*",
         {sureGroup}},
        {"Remove Group, No",
         kDrums,
         "Drums(2)",
         "actRemoveGroup",
         Via::Menu,
         {{Reply::No, ""}},
         kDrums,
         "Drums(2)",
         {sureGroup}},
        {"Remove Group, box closed",
         kDrums,
         "Voices(0)",
         "actRemoveGroup",
         Via::Menu,
         {{Reply::CloseBox, ""}},
         kDrums,
         "Voices(0)",
         {sureGroup}},
        {"Remove Group on an entry",
         kDrums,
         "Drums(2)/Kick",
         "actRemoveGroup",
         Via::Action,
         {},
         kDrums,
         "Drums(2)/Kick",
         {}},
        // Play, Play Loop, Stop
        {"Play", kDrums, "Drums(2)/Kick", "actPlay", Via::Menu, {}, kDrums, "Drums(2)/Kick", {}},
        {"Play with a group selected",
         kDrums,
         "Drums(2)",
         "actPlay",
         Via::Action,
         {},
         kDrums,
         "Drums(2)",
         {}},
        {"Play Loop", kDrums, "Drums(2)/Kick", "actPlayLoop", Via::Menu, {}, kDrums, "Drums(2)/Kick", {}},
        {"Play Loop with nothing selected", kDrums, "", "actPlayLoop", Via::Action, {}, kDrums, "", {}},
        {"Stop", kDrums, "Drums(2)/Kick", "actStop", Via::Menu, {}, kDrums, "Drums(2)/Kick", {}},
    };

    // The main form reads this file of zero groups when it is created. Its text is kept so each
    // case can check that the command did not rewrite it.
    WriteAppFile("sel.ini", "[group]\r\ncount=0\r\n");
    CreateMain();
    const std::string selIni = AppFile("sel.ini");
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one main form, so each case rebuilds the tree from scratch.
        Build(c.before);
        TTreeNode* sel = c.select.empty() ? nullptr : Find(c.select);
        // A missing node stops the case, because the table would name a selection that cannot be
        // made.
        ASSERT_EQ(sel == nullptr, c.select.empty()) << "no node " << c.select;
        // A null selection covers the cases that have nothing selected.
        Tree()->SetSelected(sel);
        seen.clear();
        for (const Answer& a : c.answers)
            Push(a);
        // The fixture's call record is measured here, so only calls made by this command are
        // compared.
        const size_t callsBefore = calls.size();

        TAction* action = ActionNamed(c.command);
        ASSERT_NE(action, nullptr) << c.command;
        if (c.via == Via::Menu) {
            frmTirl->ssTreeMenu->Popup(100, 100);
            // UserChoose also proves that the menu offers the command in this state.
            ASSERT_TRUE(ItemOf(action)->UserChoose()) << "the menu does not offer " << c.command;
        } else {
            tirl::vcl::Dispatch([action] { action->Execute(); });
        }

        EXPECT_EQ(Lines(), c.after);
        // "*" leaves the selection unchecked, for cases where the tree chooses it itself.
        if (c.selected != "*") {
            EXPECT_EQ(PathOf(Tree()->Selected()), c.selected);
        }
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(ModalSeam::Pending(), 0u) << "answers left unused";
        // Drops leftover answers so they cannot answer the next case.
        ModalSeam::ClearPending();
        EXPECT_TRUE(SameCalls({}, CallsFrom(callsBefore))) << "no movie variable";
        EXPECT_EQ(AppFile("sel.ini"), selIni) << "no command writes sel.ini";
        EXPECT_FALSE(AppFileExists("saved.ini")) << "Save as writes nothing";
        EXPECT_EQ(frmItemEdit, nullptr);
        EXPECT_EQ(frmGroupEdit, nullptr);
        // Closes the popup so the next case's Popup starts from a closed menu.
        frmTirl->ssTreeMenu->CloseUp();
    }
}

// With a group selected, the menu greys Modify's item but leaves its action enabled. Choosing
// Append still shows the empty sound dialog and adds the entry. With an entry selected, Append
// Group likewise shows the empty caption dialog while Modify Group's item is greyed.
TEST_F(GroupCommandTest, AppendRunsModifyAndAppendGroupRunsModifyGroupWhateverTheMenuShowed)
{
    CreateMain();
    Build(kDrums);
    Tree()->SetSelected(Find("Drums(2)"));
    frmTirl->ssTreeMenu->Popup(100, 100);
    EXPECT_FALSE(frmTirl->ciModify->Enabled());
    // Greying is done on the menu item; the action's Enabled stays true.
    EXPECT_TRUE(frmTirl->actModify->Enabled()) << "the menu switches the item, not the action";
    Push({Reply::ItemOk, "Clap"});
    ASSERT_TRUE(frmTirl->ciAppend->UserChoose());
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Drums(2)", " Kick", " Snare", " Clap", "Voices(0)"}));

    Tree()->SetSelected(Find("Drums(2)/Clap"));
    frmTirl->ssTreeMenu->Popup(100, 100);
    EXPECT_FALSE(frmTirl->ciModifyGroup->Enabled());
    Push({Reply::GroupOk, "Fx"});
    ASSERT_TRUE(frmTirl->ciAppendGroup->UserChoose());
    EXPECT_EQ(Lines().back(), "Fx(0)");
    // Each dialog opened empty.
    EXPECT_EQ(seen, (std::vector<std::string>{"item dialog name= path=", "group dialog caption="}));
}

TEST_F(GroupCommandTest, StopHasNoHandlerAndTurnsGreyOnceChosen)
{
    CreateMain();
    Build(kDrums);
    Tree()->SetSelected(Find("Drums(2)/Kick"));
    frmTirl->ssTreeMenu->Popup(100, 100);
    // The tree and the modal queue are unchanged. The only effect checked is that the action is
    // disabled afterwards.
    ASSERT_TRUE(frmTirl->ciStop->UserChoose());
    EXPECT_FALSE(frmTirl->actStop->Enabled());
    EXPECT_EQ(Lines(), kDrums);
}

TEST_F(GroupCommandTest, CommandsReachSelIniOnlyAtTheClose)
{
    // No sel.ini is written first, so the test can show that the commands do not create it.
    CreateMain();
    Push({Reply::GroupOk, "Drums"});
    tirl::vcl::Dispatch([] { frmTirl->actAppendGroup->Execute(); });
    Push({Reply::ItemOk, "Kick"});
    tirl::vcl::Dispatch([] { frmTirl->actAppend->Execute(); });
    // The two commands ran, yet the file still does not exist.
    EXPECT_FALSE(AppFileExists("sel.ini"));
    // The group's text keeps its count of 0 after Append; the save counts the entries.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Drums(0)", " Kick"}));
    TCloseAction action = caHide;
    // FormClose takes the close action by reference and saves the tree.
    frmTirl->FormClose(frmTirl, action);
    // The group is saved as "Drums" without its "(0)", and with count=1 taken from its actual
    // entries.
    EXPECT_EQ(AppFile("sel.ini"), "[group]\r\n1=Drums\r\ncount=1\r\n[1]\r\n1_info=Kick\r\ncount=1\r\n");
}

} // namespace
