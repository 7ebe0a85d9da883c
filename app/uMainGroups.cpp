// The group tree, sel.ini and the tree's commands.
#include "dialogs/uGroupEdit.h"
#include "dialogs/uItemEdit.h"
#include "skin/skinctrls.h"
#include "skin/skinmenu.h"
#include "skin/skinmessage.h"
#include "skin/skintree.h"
#include "uCommon.h"
#include "uGroupsFile.h"
#include "uMain.h"
#include "vcl/actnlist.h"
#include "vcl/dialogs.h"
#include "vcl/dialogscope.h"

namespace {
// Index into the tree's images for top-level group nodes, used both unselected and selected.
constexpr int kGroupImage = 5;
constexpr int kEntryImage = 23; // beyond ilMain: no picture

// Setting the selected index to the same value keeps a node's picture from changing when it is
// selected.
void SetImages(TTreeNode* node, int image)
{
    node->SetImageIndex(image);
    node->SetSelectedIndex(image);
}

// The group's text after its entries changed: its name with the true count.
void RefreshGroupText(TTreeNode* group)
{
    // The count comes from the node's live child count, not from any stored figure. The old count
    // is dropped by taking only the name back out of the current text.
    group->SetText(GroupText(GroupName(group->Text()), group->Count()));
}
} // namespace

void TfrmTirl::ClearGroups()
{
    // Removes every node, groups and their entries alike.
    sstMain->Items().Clear();
}

void TfrmTirl::LoadGroups()
{
    TSelGroups groups;
    {
        // The braces end the TIniFile's life as soon as the groups are read.
        TIniFile ini(ProgramDir + "sel.ini");
        groups = ReadSelGroups(ini);
    }
    TTreeNodes& nodes = sstMain->Items();
    for (const TSelGroup& g : groups) {
        // The caption uses the count read from the file, g.count, not g.entries.size(). The two
        // agree again only once RefreshGroupText or a group edit rebuilds the text.
        TTreeNode* group = nodes.Add(nullptr, GroupText(g.name, g.count));
        SetImages(group, kGroupImage);
        // Entries become children in the order the file lists them.
        for (const String& e : g.entries)
            SetImages(nodes.AddChild(group, e), kEntryImage);
    }
}

void TfrmTirl::SaveGroups()
{
    TSelGroups groups;
    TTreeNodes& nodes = sstMain->Items();
    // Walks every node in tree order. Nodes with a parent are entries and are skipped here; each
    // top-level node yields one group with its children in order.
    for (int i = 0; i < nodes.Count(); ++i) {
        TTreeNode* node = nodes.Item(i);
        if (node->Parent())
            continue;
        TSelGroup g;
        g.name = GroupName(node->Text());
        for (int j = 0; j < node->Count(); ++j)
            g.entries.push_back(node->Item(j)->Text());
        groups.push_back(std::move(g));
    }
    // The whole list of groups is written to sel.ini, and UpdateFile then puts it in the file.
    TIniFile ini(ProgramDir + "sel.ini");
    WriteSelGroups(ini, groups);
    ini.UpdateFile();
}

void TfrmTirl::sstMainMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TTreeNode* node = sstMain->GetNodeAt(X, Y);
    // Only a right click does anything. A right click on empty space keeps the current selection
    // and still opens the menu.
    if (Button != TMouseButton::mbRight)
        return;
    if (node)
        sstMain->SetSelected(node);
    // The menu is placed at the click point moved by the form's Left and Top, with a fixed 60
    // added to Y.
    ssTreeMenu->Popup(X + Left(), Y + Top() + 60);
}

void TfrmTirl::ssTreeMenuPopup(TObject* Sender)
{
    // Everything is enabled first, so nothing disabled for an earlier selection carries over.
    for (TMenuItem* item : {ciPlay, ciStop, ciPlayLoop, ciAppend, ciModify, ciRemove, ciSaveas, ciAppendGroup,
                            ciModifyGroup, ciRemoveGroup})
        item->SetEnabled(true);
    TTreeNode* node = sstMain->Selected();
    if (!node) {
        // With nothing selected, only ciAppend and ciAppendGroup stay enabled.
        for (TMenuItem* item :
             {ciPlay, ciStop, ciPlayLoop, ciModify, ciRemove, ciSaveas, ciModifyGroup, ciRemoveGroup})
            item->SetEnabled(false);
    } else if (!node->Parent()) {
        // A group is selected: entry commands go off, and the append and group commands stay.
        for (TMenuItem* item : {ciPlay, ciStop, ciPlayLoop, ciModify, ciRemove, ciSaveas})
            item->SetEnabled(false);
    } else {
        // An entry is selected: only the two group-only commands go off.
        ciModifyGroup->SetEnabled(false);
        ciRemoveGroup->SetEnabled(false);
    }
}

void TfrmTirl::actPlayExecute(TObject* Sender) {}

void TfrmTirl::actPlayLoopExecute(TObject* Sender) {}

void TfrmTirl::actAppendExecute(TObject* Sender)
{
    TTreeNode* node = sstMain->Selected();
    if (!node)
        return;
    // A selected entry appends to its own group. With nothing selected there is nothing to append
    // to.
    TTreeNode* group = node->Parent() ? node->Parent() : node;
    TTreeNode* entry = sstMain->Items().AddChild(group, "");
    SetImages(entry, kEntryImage);
    // The new, empty entry is selected so the modify action that follows works on it.
    sstMain->SetSelected(entry);
    // The group's count is left as it was until its text is next rebuilt.
    actModify->Execute();
}

void TfrmTirl::actModifyExecute(TObject* Sender)
{
    TTreeNode* entry = sstMain->Selected();
    // Only entries, meaning nodes with a parent, are edited.
    if (!entry || !entry->Parent())
        return;
    String name = entry->Text();
    // The path goes in empty, and only the edited name is put back on the node.
    String path;
    EditSoundEntry(name, path);
    // After a cancel, Name is unchanged, so the text is set to what it was.
    entry->SetText(name);
}

void TfrmTirl::actRemoveExecute(TObject* Sender)
{
    TTreeNode* entry = sstMain->Selected();
    if (!entry || !entry->Parent())
        return;
    // Any answer other than Yes keeps the entry.
    if (ssmMsg->MessageDlg("Are you sure to remove this sound?", mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    // The parent is taken before Delete, while the entry still exists.
    TTreeNode* group = entry->Parent();
    entry->Delete();
    // A group showing 3 entries shows 2 after one is removed.
    RefreshGroupText(group);
}

void TfrmTirl::actSaveAsExecute(TObject* Sender)
{
    TTreeNode* entry = sstMain->Selected();
    if (!entry || !entry->Parent())
        return;
    sd->Execute();
}

void TfrmTirl::actAppendGroupExecute(TObject* Sender)
{
    // A new top-level node is added at the end with empty text, then selected so the group edit
    // works on it.
    TTreeNode* group = sstMain->Items().Add(nullptr, "");
    SetImages(group, kGroupImage);
    sstMain->SetSelected(group);
    actModifyGroup->Execute();
    // Cancelled, or a caption that begins with "(": no group.
    if (GroupName(group->Text()).empty())
        group->Delete();
    else
        RefreshGroupText(group);
}

void TfrmTirl::actModifyGroupExecute(TObject* Sender)
{
    TTreeNode* group = sstMain->Selected();
    // Only top-level nodes are groups.
    if (!group || group->Parent())
        return;
    String name = GroupName(group->Text());
    EditGroupCaption(name);
    // Also after a cancel: the count catches up with the entries.
    group->SetText(GroupText(name, group->Count()));
}

void TfrmTirl::actRemoveGroupExecute(TObject* Sender)
{
    TTreeNode* group = sstMain->Selected();
    if (!group || group->Parent())
        return;
    if (ssmMsg->MessageDlg("Are you sure to remove this group?", mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    // Deleting from the last child down keeps the indices still to visit valid as Count shrinks:
    // with 3 children, it deletes 2, 1, then 0.
    for (int i = group->Count() - 1; i >= 0; --i)
        group->Item(i)->Delete();
    group->Delete();
}

// Name and Path are in/out: both change only when the dialog ends with mrOk, and any other result
// leaves them as passed.
void TfrmTirl::EditSoundEntry(String& Name, String& Path)
{
    frmItemEdit = NewForm<TfrmItemEdit>(this);
    DialogScope scope{frmItemEdit};
    // The strings go to the edit boxes as wide text and come back through FromWide.
    frmItemEdit->edtSoundName->SetText(ToWide(Name));
    frmItemEdit->edtSoundPath->SetText(ToWide(Path));
    if (frmItemEdit->ShowModal() == mrOk) {
        Name = FromWide(frmItemEdit->edtSoundName->Text());
        Path = FromWide(frmItemEdit->edtSoundPath->Text());
    }
}

void TfrmTirl::EditGroupCaption(String& Caption)
{
    frmGroupEdit = NewForm<TfrmGroupEdit>(this);
    DialogScope scope{frmGroupEdit};
    frmGroupEdit->edtGroupName->SetText(ToWide(Caption));
    // Caption changes only on mrOk.
    if (frmGroupEdit->ShowModal() == mrOk)
        Caption = FromWide(frmGroupEdit->edtGroupName->Text());
}
