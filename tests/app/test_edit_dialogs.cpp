// The sound-entry and group-caption dialogs: their form data, and what EditSoundEntry and
// EditGroupCaption hand back for each way the user works them.
#include "appfixture.h"
#include "dialogs/uGroupEdit.h"
#include "dialogs/uItemEdit.h"
#include "skin/skinctrls.h"
#include "skin/skinform.h"
#include "vcl/dialogs.h"
#include "vcl/formframe.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using tirl::test::AppTest;
using tirl::vcl::ModalKind;
using tirl::vcl::ModalRequest;
using tirl::vcl::ModalSeam;
using tirl::vcl::UserClick;

// Delivers a press and then a release of `key` to the QLineEdit inside the skinned edit's widget.
// QApplication::sendEvent runs the handlers before it returns, so the dialog has already reacted
// when the caller reads ModalResult or the edits right afterwards.
void Key(TSeSkinEdit* edit, int key)
{
    QWidget* w = edit->Widget()->findChild<QLineEdit*>();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// Converts the edit's wide text to std::string so it can be logged and compared. The last
// sound-entry case checks that this round trip with ToWide gives back the bytes it was given.
std::string Text(TSeSkinEdit* e)
{
    return FromWide(e->Text());
}

// A control of a dialog's form data, where it stands and what it shows.
struct Placed
{
    // The control whose parent, skin object, bounds, caption and tab order are checked.
    TControl* c;
    // Read from the control's SkinEngine field when the table is built, so ExpectPlaced can
    // compare it with the engine the form should use.
    TSeSkinEngine* engine;
    const char* skin;
    // A width of -1 skips both the width and the height check, so labels are not pinned to one
    // size.
    int left, top, width, height; // width -1: as the text needs
    const char* caption;
    // -1 skips the TabOrder check, which labels take.
    int tab; // -1: not in the tab order
};

// Each row's control lies on `parent` as the row says, with the skin engine `engine`.
void ExpectPlaced(const std::vector<Placed>& rows, TWinControl* parent, TSeSkinEngine* engine)
{
    for (const auto& r : rows) {
        // Names the control in any failure, because one row's mismatch would otherwise look like
        // any other's.
        SCOPED_TRACE(r.c->Name);
        EXPECT_EQ(r.c->Parent(), parent);
        EXPECT_EQ(r.engine, engine);
        EXPECT_EQ(r.c->SkinObject(), r.skin);
        EXPECT_EQ(r.c->Left(), r.left);
        EXPECT_EQ(r.c->Top(), r.top);
        // Height is checked only together with width, so a -1 row leaves both free.
        if (r.width >= 0) {
            EXPECT_EQ(r.c->Width(), r.width);
            EXPECT_EQ(r.c->Height(), r.height);
        }
        EXPECT_EQ(r.c->Caption(), r.caption);
        if (r.tab >= 0) {
            EXPECT_EQ(r.c->TabOrder(), r.tab);
        }
    }
}

// What the user does in a dialog, one step at a time.
enum class Do
{
    // Sets the first edit: the sound name, or the group caption.
    Name,
    // Sets the sound path; it does nothing in the group-caption dialog, which has no path edit.
    Path,
    // Clicks SeSkinButton1; the OK handler may show a message and keep the dialog open.
    Ok,
    Cancel,
    // Clicks the close button on the dialog's frame window, not a button on the form.
    FrameClose,
    // Sends Return to the first edit.
    Enter,
    // Sends Escape to the first edit and logs the result it leaves.
    Esc,
    // Answers the path edit's file dialog with `text` as the chosen file.
    PickFile,
    // Opens the path edit's file dialog and cancels it.
    CancelFile
};
struct Step
{
    Do what;
    // Used by Name, Path and PickFile; the other steps ignore it.
    std::string text;
};

class EditDialogTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Builds the main form frmTirl before each test, because the dialogs are created with it
        // as their owner.
        CreateMain();
    }

    // Answers the next message box, noting it.
    void ExpectMessageMaybe()
    {
        // Queues an answer for the next modal request. It checks that the request is a message
        // box, logs its caption and text, and returns mrOk. If OK passes validation and no message
        // appears, Work drops this handler with ClearPending.
        ModalSeam::Push([this](ModalRequest& r) {
            EXPECT_EQ(r.kind, ModalKind::Message);
            log.push_back("message " + r.caption + ": " + r.text);
            return mrOk;
        });
    }

    // Works the dialog with `steps` until it ends, noting what it showed and what it left.
    template <class Dialog> void Answer(const std::vector<Step>& steps)
    {
        // Queues the answer for the dialog's modal showing. `steps` is captured by value because
        // the handler runs later, inside EditSoundEntry or EditGroupCaption. Whatever it returns
        // becomes the showing's result.
        ModalSeam::Push([this, steps](ModalRequest& r) {
            auto* d = dynamic_cast<Dialog*>(r.form);
            // A window other than the expected dialog counts as a failure, and mrCancel ends it so
            // the test can go on.
            if (!d) {
                ADD_FAILURE() << "another window: " << r.caption;
                return int(mrCancel);
            }
            // Every case's log starts with this entry, which records the texts the caller put into
            // the edits.
            log.push_back("shown " + r.caption + " " + Edits(d));
            Dialog* global = nullptr;
            if constexpr (std::is_same_v<Dialog, TfrmItemEdit>)
                global = frmItemEdit;
            else
                global = frmGroupEdit;
            // The global frmItemEdit or frmGroupEdit must point at this instance while it is
            // shown; each table loop later checks that it is back at nullptr.
            EXPECT_EQ(global, d) << "the global holds the dialog while it is shown";
            EXPECT_EQ(d->Owner(), frmTirl);
            for (const Step& s : steps) {
                // A step that remains after the dialog has already ended means the table is wrong,
                // so the loop stops there.
                if (d->ModalResult() != mrNone) {
                    ADD_FAILURE() << "steps left after the dialog ended";
                    break;
                }
                Work(d, s);
            }
            // Logged after the last step, so it records what the edits held when the dialog ended.
            // For example, Cancel leaves "name= path=".
            log.push_back("left " + Edits(d));
            if (d->ModalResult() == mrNone)
                ADD_FAILURE() << "the dialog is still open after the last step";
            // Hands the dialog's own result back, so the caller sees exactly what the steps
            // produced.
            return d->ModalResult();
        });
    }

    // Formats the edits for the log, e.g. "name=Kick path=D:\k.wav".
    static std::string Edits(TfrmItemEdit* d)
    {
        return "name=" + Text(d->edtSoundName) + " path=" + Text(d->edtSoundPath);
    }
    static std::string Edits(TfrmGroupEdit* d) { return "caption=" + Text(d->edtGroupName); }
    // Picks the edit that Name, Enter and Esc act on; the overloads let Work stay the same for
    // both dialogs.
    static TSeSkinEdit* FirstEdit(TfrmItemEdit* d) { return d->edtSoundName; }
    static TSeSkinEdit* FirstEdit(TfrmGroupEdit* d) { return d->edtGroupName; }

    template <class Dialog> void Work(Dialog* d, const Step& s)
    {
        switch (s.what) {
        case Do::Name:
            FirstEdit(d)->SetText(ToWide(s.text));
            return;
        case Do::Path:
            if constexpr (std::is_same_v<Dialog, TfrmItemEdit>)
                d->edtSoundPath->SetText(ToWide(s.text));
            return;
        // Ok and Enter share this path, because both should run the same validation.
        case Do::Ok:
        case Do::Enter:
            // The answer is queued before the click, because the validation message box is shown
            // during the click itself.
            ExpectMessageMaybe();
            if (s.what == Do::Ok)
                UserClick(d->SeSkinButton1);
            else
                Key(FirstEdit(d), Qt::Key_Return);
            // Removes the message answer if no message was shown, so it cannot answer a later
            // request.
            ModalSeam::ClearPending();
            // A dialog that is still open means validation refused the input. In the empty-name
            // case the log then reads msg followed by "open name= path=old.wav".
            if (d->ModalResult() == mrNone)
                log.push_back("open " + Edits(d));
            return;
        case Do::Cancel:
            UserClick(d->SeSkinButton2);
            return;
        case Do::FrameClose:
            d->FrameWindow()->CloseButton()->click();
            return;
        case Do::Esc:
            Key(FirstEdit(d), Qt::Key_Escape);
            // The tables expect result=0 here: the dialog stays open, and the edits keep what was
            // typed.
            log.push_back("after Esc result=" + std::to_string(d->ModalResult()) + " " + Edits(d));
            return;
        case Do::PickFile:
        case Do::CancelFile:
            // Only the sound-entry dialog has a path edit with a file button; for the group dialog
            // these steps do nothing.
            if constexpr (std::is_same_v<Dialog, TfrmItemEdit>) {
                const bool pick = s.what == Do::PickFile;
                // The file answer logs the file name and filter the dialog preset. Returning 0
                // leaves r.fileName as it was; returning 1 after setting it reports the pick.
                ModalSeam::Push([this, pick, s](ModalRequest& r) {
                    EXPECT_EQ(r.kind, ModalKind::OpenFile);
                    log.push_back("file dialog at '" + r.fileName + "' filter '" + r.text + "'");
                    if (!pick)
                        return 0;
                    r.fileName = s.text;
                    return 1;
                });
                // Opens the file dialog, which the answer queued just above handles.
                d->edtSoundPath->ButtonClick();
                // Logged after the file dialog closes, so it shows whether a pick replaced the
                // path.
                log.push_back("path=" + Text(d->edtSoundPath));
            }
            return;
        }
    }

    // Records entries in order, and each case compares the whole vector with its expected log.
    std::vector<std::string> log;
};

// ---------------------------------------------------------------------------------------
// Form data

TEST_F(EditDialogTest, TheSoundEntryDialogIsBuiltAsItsFormDataSays)
{
    // Constructed directly and never shown, so only the state after construction is checked.
    TfrmItemEdit d(frmTirl);
    EXPECT_EQ(d.Caption(), "TIRL");
    EXPECT_EQ(d.ClientWidth(), 366);
    EXPECT_EQ(d.ClientHeight(), 175);
    EXPECT_EQ(d.Position, poMainFormCenter);
    EXPECT_EQ(d.SeSkinForm1->BorderIcons(), unsigned(biClose | biMinimize | biTray));
    EXPECT_EQ(d.SeSkinForm1->SkinObject(), "Form");
    EXPECT_EQ(d.SeSkinForm1->SkinEngine, frmTirl->sseMain);
    // The handler's effect is checked in ActivationPutsTheFocusIntoTheFirstEdit.
    EXPECT_TRUE(d.OnActivate != nullptr);

    EXPECT_EQ(d.SeSkinGroupBox1->Parent(), &d);
    EXPECT_EQ(d.SeSkinGroupBox1->Align(), alClient);
    EXPECT_EQ(d.SeSkinGroupBox1->BoundsRect(), Bounds(0, 0, 366, 175));
    EXPECT_EQ(d.SeSkinGroupBox1->Caption(), "");

    // The buttons take tab orders 0 and 1 and the edits 2 and 3, so tabbing starts at OK.
    const std::vector<Placed> rows = {
        {d.SeSkinLabel1, d.SeSkinLabel1->SkinEngine, "Label", 16, 16, -1, -1, "Sound Effect Name", -1},
        {d.edtSoundName, d.edtSoundName->SkinEngine, "Edit", 16, 40, 337, 23, "", 2},
        {d.SeSkinLabel2, d.SeSkinLabel2->SkinEngine, "Label", 16, 80, -1, -1, "Sound Path", -1},
        {d.edtSoundPath, d.edtSoundPath->SkinEngine, "Edit", 16, 104, 337, 23, "", 3},
        {d.SeSkinButton1, d.SeSkinButton1->SkinEngine, "Button", 204, 142, 75, 25, "OK", 0},
        {d.SeSkinButton2, d.SeSkinButton2->SkinEngine, "Button", 284, 142, 75, 25, "Cancel", 1},
    };
    ExpectPlaced(rows, d.SeSkinGroupBox1, frmTirl->sseMain);
    EXPECT_TRUE(d.edtSoundPath->OnButtonClick != nullptr);
    EXPECT_EQ(d.SeSkinButton1->Kind(), bkOK);
    // OK is the default button, and its ModalResult is mrOk.
    EXPECT_TRUE(d.SeSkinButton1->Default());
    EXPECT_EQ(d.DefaultButton, d.SeSkinButton1);
    EXPECT_EQ(d.SeSkinButton1->ModalResult, mrOk);
    EXPECT_EQ(d.SeSkinButton2->Kind(), bkCancel);
    EXPECT_FALSE(d.SeSkinButton2->Default());
    // Cancel is not flagged as the cancel button; the Esc cases show that Escape leaves the dialog
    // open.
    EXPECT_FALSE(d.SeSkinButton2->Cancel);
    EXPECT_EQ(d.SeSkinButton2->ModalResult, mrCancel);

    // The dialog's own file dialog, with nothing set.
    EXPECT_EQ(d.od->Owner(), &d);
    // The dialog owns a file dialog of its own, apart from the main form's od.
    EXPECT_NE(d.od, frmTirl->od);
    EXPECT_EQ(d.od->Filter(), "");
    EXPECT_EQ(d.od->DefaultExt(), "");
    EXPECT_EQ(d.od->Title(), "");
    EXPECT_EQ(d.od->InitialDir(), "");
    // An empty file name at construction is what EveryShowingStartsWithoutAFileName builds on.
    EXPECT_EQ(d.od->FileName(), "");
}

TEST_F(EditDialogTest, TheGroupCaptionDialogIsBuiltAsItsFormDataSays)
{
    // The same frame and skin as the sound-entry dialog, but a shorter client area with a single
    // edit and the buttons moved up to top 80.
    TfrmGroupEdit d(frmTirl);
    EXPECT_EQ(d.Caption(), "TIRL");
    EXPECT_EQ(d.ClientWidth(), 365);
    EXPECT_EQ(d.ClientHeight(), 115);
    EXPECT_EQ(d.Position, poMainFormCenter);
    EXPECT_EQ(d.SeSkinForm1->BorderIcons(), unsigned(biClose | biMinimize | biTray));
    EXPECT_EQ(d.SeSkinForm1->SkinObject(), "Form");
    EXPECT_EQ(d.SeSkinForm1->SkinEngine, frmTirl->sseMain);
    EXPECT_TRUE(d.OnActivate != nullptr);
    EXPECT_EQ(d.SeSkinGroupBox1->Align(), alClient);
    EXPECT_EQ(d.SeSkinGroupBox1->BoundsRect(), Bounds(0, 0, 365, 115));

    const std::vector<Placed> rows = {
        {d.SeSkinLabel1, d.SeSkinLabel1->SkinEngine, "Label", 16, 16, -1, -1, "Group Caption", -1},
        {d.edtGroupName, d.edtGroupName->SkinEngine, "Edit", 16, 40, 337, 23, "", 2},
        {d.SeSkinButton1, d.SeSkinButton1->SkinEngine, "Button", 200, 80, 75, 25, "OK", 0},
        {d.SeSkinButton2, d.SeSkinButton2->SkinEngine, "Button", 280, 80, 75, 25, "Cancel", 1},
    };
    ExpectPlaced(rows, d.SeSkinGroupBox1, frmTirl->sseMain);
    EXPECT_EQ(d.DefaultButton, d.SeSkinButton1);
    EXPECT_EQ(d.SeSkinButton1->Kind(), bkOK);
    EXPECT_EQ(d.SeSkinButton1->ModalResult, mrOk);
    EXPECT_EQ(d.SeSkinButton2->Kind(), bkCancel);
    EXPECT_FALSE(d.SeSkinButton2->Cancel);
    EXPECT_EQ(d.SeSkinButton2->ModalResult, mrCancel);
}

TEST_F(EditDialogTest, ActivationPutsTheFocusIntoTheFirstEdit)
{
    // The activation event runs as the showing begins; the window then takes the keyboard
    // focus with it in the edit, although the tab order starts at OK.
    std::vector<std::string> focused;
    // Makes the dialog's frame the active window and notes which control has focus. It then moves
    // focus to OK, calls OnActivate directly and notes the focus again. So each dialog adds two
    // entries: one after showing and one after a fresh activation.
    auto note = [&](TForm* d, TWinControl* first, TWinControl* ok) {
        QApplication::setActiveWindow(d->FrameWindow());
        focused.push_back(first->Focused() ? "edit" : ok->Focused() ? "OK" : "other");
        ok->SetFocus();
        d->OnActivate(d);
        focused.push_back(first->Focused() ? "edit" : "other");
    };
    ModalSeam::Push([&](ModalRequest& r) {
        auto* d = static_cast<TfrmItemEdit*>(r.form);
        note(d, d->edtSoundName, d->SeSkinButton1);
        // mrCancel ends the showing after the check, without any steps.
        return int(mrCancel);
    });
    String name, path;
    frmTirl->EditSoundEntry(name, path);
    ModalSeam::Push([&](ModalRequest& r) {
        auto* d = static_cast<TfrmGroupEdit*>(r.form);
        note(d, d->edtGroupName, d->SeSkinButton1);
        return int(mrCancel);
    });
    String caption;
    frmTirl->EditGroupCaption(caption);
    // Both dialogs give "edit" both times, even though OK comes first in the tab order.
    EXPECT_EQ(focused, (std::vector<std::string>{"edit", "edit", "edit", "edit"}));
}

// ---------------------------------------------------------------------------------------
// The sound-entry dialog

struct ItemCase
{
    const char* name;
    // The texts passed in by reference.
    String inName, inPath;
    std::vector<Step> steps;
    // The texts expected to be in the caller's variables afterwards.
    String outName, outPath;
    // The expected log, built from the entry forms used by Answer and Work.
    std::vector<std::string> log;
};

TEST_F(EditDialogTest, EditSoundEntryHandsBackTheEditsOnOkOnly)
{
    // The same message appears whether the name, the path or both are empty. Blank-only texts
    // pass, as the "blanks are accepted" case shows.
    const std::string msg = "message TIRL: Please specify the sound name and path.";
    // Take "OK with the name empty" as an example. After the name is cleared, OK logs msg and then
    // "open name= path=old.wav". Cancel then empties both edits, but the caller keeps "Old" and
    // "old.wav".
    const ItemCase cases[] = {
        {"OK with both filled",
         "Old",
         "old.wav",
         {{Do::Name, "Kick"}, {Do::Path, "D:\\k.wav"}, {Do::Ok, ""}},
         "Kick",
         "D:\\k.wav",
         {"shown TIRL name=Old path=old.wav", "left name=Kick path=D:\\k.wav"}},
        {"OK with the name empty",
         "Old",
         "old.wav",
         {{Do::Name, ""}, {Do::Ok, ""}, {Do::Cancel, ""}},
         "Old",
         "old.wav",
         {"shown TIRL name=Old path=old.wav", msg, "open name= path=old.wav", "left name= path="}},
        {"OK with the path empty",
         "Old",
         "old.wav",
         {{Do::Path, ""}, {Do::Ok, ""}, {Do::FrameClose, ""}},
         "Old",
         "old.wav",
         {"shown TIRL name=Old path=old.wav", msg, "open name=Old path=", "left name=Old path="}},
        {"OK with both empty",
         "",
         "",
         {{Do::Ok, ""}, {Do::Name, "a"}, {Do::Path, "b"}, {Do::Ok, ""}},
         "a",
         "b",
         {"shown TIRL name= path=", msg, "open name= path=", "left name=a path=b"}},
        {"blanks are accepted",
         "Old",
         "old.wav",
         {{Do::Name, " "}, {Do::Path, "   "}, {Do::Ok, ""}},
         " ",
         "   ",
         {"shown TIRL name=Old path=old.wav", "left name=  path=   "}},
        {"Enter runs OK with its validation",
         "Snare",
         "",
         {{Do::Enter, ""}, {Do::Path, "x.wav"}, {Do::Enter, ""}},
         "Snare",
         "x.wav",
         {"shown TIRL name=Snare path=", msg, "open name=Snare path=", "left name=Snare path=x.wav"}},
        {"Esc runs nothing, not even Cancel",
         "Old",
         "old.wav",
         {{Do::Name, "New"}, {Do::Esc, ""}, {Do::FrameClose, ""}},
         "Old",
         "old.wav",
         {"shown TIRL name=Old path=old.wav", "after Esc result=0 name=New path=old.wav",
          "left name=New path=old.wav"}},
        {"Cancel empties the edits and returns the caller's texts",
         "Old",
         "old.wav",
         {{Do::Name, "New"}, {Do::Path, "new.wav"}, {Do::Cancel, ""}},
         "Old",
         "old.wav",
         {"shown TIRL name=Old path=old.wav", "left name= path="}},
        {"the frame's close button returns the caller's texts and leaves the edits",
         "Old",
         "old.wav",
         {{Do::Name, "New"}, {Do::FrameClose, ""}},
         "Old",
         "old.wav",
         {"shown TIRL name=Old path=old.wav", "left name=New path=old.wav"}},
        {"a picked file replaces what was typed; the next pick starts at it",
         "Old",
         "typed",
         {{Do::PickFile, "D:\\App\\sounds\\a.wav"}, {Do::PickFile, "D:\\App\\b.mp3"}, {Do::Ok, ""}},
         "Old",
         "D:\\App\\b.mp3",
         {"shown TIRL name=Old path=typed", "file dialog at '' filter ''", "path=D:\\App\\sounds\\a.wav",
          "file dialog at 'D:\\App\\sounds\\a.wav' filter ''", "path=D:\\App\\b.mp3",
          "left name=Old path=D:\\App\\b.mp3"}},
        {"a cancelled file dialog leaves the path",
         "Old",
         "typed",
         {{Do::CancelFile, ""}, {Do::Ok, ""}},
         "Old",
         "typed",
         {"shown TIRL name=Old path=typed", "file dialog at '' filter ''", "path=typed",
          "left name=Old path=typed"}},
        {"8-bit text goes through the wide edits unchanged",
         "Caf\xC3\xA9",
         "D:\\M\xC3\xBCsik\\\xC3\xA4.wav",
         {{Do::Ok, ""}},
         "Caf\xC3\xA9",
         "D:\\M\xC3\xBCsik\\\xC3\xA4.wav",
         {"shown TIRL name=Caf\xC3\xA9 path=D:\\M\xC3\xBCsik\\\xC3\xA4.wav",
          "left name=Caf\xC3\xA9 path=D:\\M\xC3\xBCsik\\\xC3\xA4.wav"}},
    };
    for (const ItemCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's log persists across loop iterations, so it is cleared for each case.
        log.clear();
        Answer<TfrmItemEdit>(c.steps);
        String name = c.inName, path = c.inPath;
        // The variables are changed only by OK, as the Cancel, close and Esc cases show.
        frmTirl->EditSoundEntry(name, path);
        EXPECT_EQ(name, c.outName);
        EXPECT_EQ(path, c.outPath);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(frmItemEdit, nullptr) << "the global is cleared when the dialog goes";
        // Every queued answer must be used or cleared by the end of the case; otherwise it would
        // answer the next case's dialog.
        EXPECT_EQ(ModalSeam::Pending(), 0u);
    }
}

// Within one showing, a second pick starts at the first pick's file, as the table shows. This test
// checks that a new showing starts with an empty file name again.
TEST_F(EditDialogTest, EveryShowingStartsWithoutAFileName)
{
    for (int i = 0; i < 2; ++i) {
        log.clear();
        Answer<TfrmItemEdit>({{Do::PickFile, "D:\\App\\a.wav"}, {Do::Ok, ""}});
        // The path starts empty, so only the pick can fill it.
        String name = "n", path;
        frmTirl->EditSoundEntry(name, path);
        EXPECT_EQ(path, "D:\\App\\a.wav");
        // Guarded so log[1], the first file dialog entry after "shown", exists before it is read.
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[1], "file dialog at '' filter ''") << "showing " << i;
    }
}

// The handler is called directly, without a showing, so the emptying and the result come from the
// handler alone.
TEST_F(EditDialogTest, TheCancelHandlerEmptiesNameThenPathAndSetsTwo)
{
    TfrmItemEdit d(frmTirl);
    d.edtSoundName->SetText(u"a");
    d.edtSoundPath->SetText(u"b");
    d.SeSkinButton2Click(d.SeSkinButton2);
    EXPECT_EQ(d.edtSoundName->Text(), u"");
    EXPECT_EQ(d.edtSoundPath->Text(), u"");
    EXPECT_EQ(d.ModalResult(), mrCancel);
}

// ---------------------------------------------------------------------------------------
// The group-caption dialog

struct GroupCase
{
    const char* name;
    // The caption passed in by reference.
    String in;
    std::vector<Step> steps;
    String out;
    std::vector<std::string> log;
};

TEST_F(EditDialogTest, EditGroupCaptionHandsBackTheEditOnOkOnly)
{
    // Shown only for an empty edit; a caption of blanks is accepted.
    const std::string msg = "message TIRL: Please input the group caption.";
    // The dialog hands back parentheses as typed; any stripping of a group's count happens in the
    // group commands, not here.
    const GroupCase cases[] = {
        {"OK with a caption",
         "Drums",
         {{Do::Name, "Beats"}, {Do::Ok, ""}},
         "Beats",
         {"shown TIRL caption=Drums", "left caption=Beats"}},
        {"OK with the edit empty",
         "",
         {{Do::Ok, ""}, {Do::Name, "Fx"}, {Do::Ok, ""}},
         "Fx",
         {"shown TIRL caption=", msg, "open caption=", "left caption=Fx"}},
        {"parentheses come back as typed",
         "A",
         {{Do::Name, "A(B)"}, {Do::Ok, ""}},
         "A(B)",
         {"shown TIRL caption=A", "left caption=A(B)"}},
        {"blanks are accepted",
         "A",
         {{Do::Name, "  "}, {Do::Ok, ""}},
         "  ",
         {"shown TIRL caption=A", "left caption=  "}},
        {"Enter runs OK with its validation",
         "A",
         {{Do::Name, ""}, {Do::Enter, ""}, {Do::Name, "B"}, {Do::Enter, ""}},
         "B",
         {"shown TIRL caption=A", msg, "open caption=", "left caption=B"}},
        {"Esc runs nothing",
         "A",
         {{Do::Name, "B"}, {Do::Esc, ""}, {Do::FrameClose, ""}},
         "A",
         {"shown TIRL caption=A", "after Esc result=0 caption=B", "left caption=B"}},
        {"Cancel empties the edit and returns the caller's text",
         "A",
         {{Do::Name, "B"}, {Do::Cancel, ""}},
         "A",
         {"shown TIRL caption=A", "left caption="}},
        {"the frame's close button returns the caller's text",
         "A",
         {{Do::Name, "B"}, {Do::FrameClose, ""}},
         "A",
         {"shown TIRL caption=A", "left caption=B"}},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        Answer<TfrmGroupEdit>(c.steps);
        String caption = c.in;
        frmTirl->EditGroupCaption(caption);
        EXPECT_EQ(caption, c.out);
        EXPECT_EQ(log, c.log);
        // The group dialog's global must be cleared once the dialog is gone.
        EXPECT_EQ(frmGroupEdit, nullptr);
    }
}

} // namespace
