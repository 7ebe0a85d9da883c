/*
 * Tests the file dialogs: turning a filter string into Qt name filters, adding a default
 * extension, and showing the open and save dialogs. DialogsTest runs with ModalSeam in place, so a
 * pushed handler answers each Execute. The handler sees the request's kind, caption, filter text
 * and starting file name, and returns 1 to accept or 0 to cancel. RealDialogTest removes the seam
 * and drives the real non-native QFileDialog with a polling timer. It checks the starting folder,
 * the filters and the mapping of Windows-style paths through a mapped drive, and that cancelling
 * or saving writes no file and keeps the focus record.
 */
#include "tempdir.h"
#include "vcl/dialogs.h"
#include "vclfixture.h"
#include "win/winpath.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using tirl::vcl::ModalKind;
using tirl::vcl::ModalRequest;
using tirl::vcl::ModalSeam;

namespace {

class DialogsTest : public tirl::test::VclTest
{
protected:
    TComponent owner{nullptr};
};

TEST_F(DialogsTest, FilterTextBecomesTheDialogsFilters)
{
    // Names and pattern lists alternate, separated by '|'. Patterns split on ';' and are trimmed,
    // and *.* becomes *. A name without patterns is dropped, and so is a pattern list of blanks
    // only. An empty name is replaced by its patterns.
    struct Case
    {
        const char* filter;
        const char* expected;
    } cases[] = {
        {"Music File|*.wav; *.mp3|Mp3 File|*.mp3|Wave File|*.wav|All File|*.*",
         "Music File (*.wav *.mp3);;Mp3 File (*.mp3);;Wave File (*.wav);;All File (*)"},
        {"TIRL Player Interface|*.tlx", "TIRL Player Interface (*.tlx)"},
        {"", ""},
        {"   ", ""},
        {"Name only", ""},
        {"A|*.a|Dangling", "A (*.a)"},
        {"|*.txt", "*.txt (*.txt)"},
        {"Empty|;  ;|B|*.b", "B (*.b)"},
        {"Spaced | *.x ;*.y ", "Spaced (*.x *.y)"},
        {"|||", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tirl::vcl::FileDialogFilters(c.filter), c.expected) << "filter: \"" << c.filter << "\"";
}

TEST_F(DialogsTest, DefaultExtensionIsAddedOnlyWhenPlain)
{
    // An extension is added only when the default names exactly one plain extension (*.tlx, tlx or
    // .tlx) and the name is not empty, not a folder and has no extension of its own. A dot in a
    // folder name such as dir.v2 does not count. Lists, wildcards, empty defaults and defaults
    // with spaces add nothing.
    struct Case
    {
        const char* defaultExt;
        const char* name;
        const char* expected;
    } cases[] = {
        {"*.tlx", "D:\\plug\\skin", "D:\\plug\\skin.tlx"},
        {"tlx", "D:\\plug\\skin", "D:\\plug\\skin.tlx"},
        {".tlx", "skin", "skin.tlx"},
        {"*.tlx", "D:\\plug\\skin.swf", "D:\\plug\\skin.swf"},
        {"*.tlx", "D:\\dir.v2\\skin", "D:\\dir.v2\\skin.tlx"},
        {"*.tlx", "D:\\plug\\", "D:\\plug\\"},
        {"*.wav; *.mp3", "D:\\sounds\\kick", "D:\\sounds\\kick"},
        {"*.*", "kick", "kick"},
        {"*", "kick", "kick"},
        {"", "kick", "kick"},
        {"wav", "", ""},
        {"a b", "kick", "kick"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tirl::vcl::AddDefaultSuffix(c.name, c.defaultExt), c.expected)
            << "default \"" << c.defaultExt << "\", name \"" << c.name << "\"";
}

TEST_F(DialogsTest, OpenDialogGoesThroughTheSeamAndKeepsItsFileName)
{
    TOpenDialog od(&owner);
    od.SetFilter("Music File|*.wav; *.mp3|Mp3 File|*.mp3|Wave File|*.wav|All File|*.*");
    od.SetDefaultExt("*.wav; *.mp3");

    // Without a title the caption is Open, the raw filter string is passed as text, and the first
    // showing starts with no file name.
    ModalSeam::Push([](ModalRequest& r) {
        EXPECT_EQ(r.kind, ModalKind::OpenFile);
        EXPECT_EQ(r.caption, "Open");
        EXPECT_EQ(r.text, "Music File|*.wav; *.mp3|Mp3 File|*.mp3|Wave File|*.wav|All File|*.*");
        EXPECT_EQ(r.fileName, "");
        r.fileName = "D:\\sounds\\kick";
        return 1;
    });
    ASSERT_TRUE(od.Execute());
    EXPECT_EQ(od.FileName(), "D:\\sounds\\kick") << "a list of patterns adds no extension";

    // The next showing starts at the file of the first.
    ModalSeam::Push([](ModalRequest& r) {
        EXPECT_EQ(r.fileName, "D:\\sounds\\kick");
        r.fileName = "D:\\other.wav";
        // Returning 0 cancels, so the name the handler wrote is discarded.
        return 0;
    });
    EXPECT_FALSE(od.Execute());
    EXPECT_EQ(od.FileName(), "D:\\sounds\\kick") << "a cancelled dialog changes nothing";

    ModalSeam::Push([](ModalRequest& r) {
        EXPECT_EQ(r.fileName, "D:\\sounds\\kick");
        r.fileName = "D:\\sounds\\snare.mp3";
        return 1;
    });
    ASSERT_TRUE(od.Execute());
    EXPECT_EQ(od.FileName(), "D:\\sounds\\snare.mp3");
}

TEST_F(DialogsTest, SaveDialogAndPlainDefaultExtension)
{
    TSaveDialog sd(&owner);
    ModalSeam::Push([](ModalRequest& r) {
        // A save dialog without a title is captioned Save As, and with no filter its text is
        // empty.
        EXPECT_EQ(r.kind, ModalKind::SaveFile);
        EXPECT_EQ(r.caption, "Save As");
        EXPECT_EQ(r.text, "");
        r.fileName = "D:\\out\\group";
        return 1;
    });
    ASSERT_TRUE(sd.Execute());
    // No default extension was set, so the name comes back unchanged.
    EXPECT_EQ(sd.FileName(), "D:\\out\\group");

    TOpenDialog od(&owner);
    od.SetFilter("TIRL Player Interface|*.tlx");
    od.SetDefaultExt("*.tlx");
    od.SetTitle("Player");
    ModalSeam::Push([](ModalRequest& r) {
        EXPECT_EQ(r.caption, "Player");
        r.fileName = "D:\\plug-in\\mine";
        return 1;
    });
    ASSERT_TRUE(od.Execute());
    // The single plain default *.tlx is appended to the name, which has no extension.
    EXPECT_EQ(od.FileName(), "D:\\plug-in\\mine.tlx");
}

TEST_F(DialogsTest, NoAnswerCancels)
{
    TOpenDialog od(&owner);
    od.SetFileName("D:\\a.wav");
    std::string unexpected;
    // With no answer pushed, the installed callback receives a description of the unanswered
    // request, and Execute counts as cancelled.
    ModalSeam::Install([&](const std::string& what) { unexpected = what; });
    EXPECT_FALSE(od.Execute());
    EXPECT_FALSE(unexpected.empty());
    EXPECT_EQ(od.FileName(), "D:\\a.wav");
}

// The real dialog, worked by a timer with a time limit.
class RealDialogTest : public DialogsTest
{
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        // Removing the seam makes Execute show the real Qt dialog.
        ModalSeam::Uninstall();
    }
    // Runs `work` on the file dialog once it is shown; gives up (rejecting any modal
    // window) after a few seconds, so a fault fails the test instead of hanging it.
    void WhenShown(std::function<void(QFileDialog*)> work)
    {
        auto* poll = new QTimer(qApp);
        // The timeout lambda is not mutable, so its tick count lives behind a shared pointer.
        auto started = std::make_shared<int>(0);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, work, started] {
            auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dlg && dlg->isVisible()) {
                poll->stop();
                // deleteLater is used because the timer is still inside its own timeout signal.
                poll->deleteLater();
                work(dlg);
                return;
            }
            // 250 ticks at 20 ms give up after about five seconds.
            if (++*started > 250) {
                poll->stop();
                poll->deleteLater();
                ADD_FAILURE() << "no file dialog was shown";
                // Rejecting the modal dialog lets Execute return, so the test can fail instead of
                // hanging.
                if (auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    w->reject();
            }
        });
        poll->start(20);
    }
};

TEST_F(RealDialogTest, TypedMissingNameIsAcceptedAsAWindowsPath)
{
    tirl::test::MappedDrive drive('D');
    // Host gives the host folder behind a path on the mapped D: drive, which is where the dialog
    // really browses.
    QDir().mkpath(QString::fromStdString(drive.Host("plug-in")));
    drive.Dir().Write("plug-in/default.tlx", "x");

    TOpenDialog od(&owner);
    od.SetFilter("TIRL Player Interface|*.tlx|All File|*.*");
    od.SetDefaultExt("*.tlx");
    od.SetFileName("D:\\plug-in\\default.tlx");
    const QString folder = QString::fromStdString(drive.Host("plug-in"));

    QString seenDir, seenFilter;
    QStringList seenFilters;
    bool nonNative = false;
    WhenShown([&](QFileDialog* dlg) {
        seenDir = dlg->directory().absolutePath();
        seenFilters = dlg->nameFilters();
        seenFilter = dlg->selectedNameFilter();
        nonNative = dlg->testOption(QFileDialog::DontUseNativeDialog);
        auto* edit = dlg->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        // Typing replaces the preselected file, as it does with the edit focused.
        for (auto* view : dlg->findChildren<QAbstractItemView*>())
            view->clearSelection();
        // The name typed is of a file that does not exist and has no extension; the result is
        // mapped back to a D: path with .tlx added.
        edit->setText("missing");
        static_cast<QDialog*>(dlg)->accept();
    });
    ASSERT_TRUE(od.Execute());
    EXPECT_TRUE(nonNative);
    // The dialog starts in the host folder of the preset file name.
    EXPECT_EQ(seenDir, QDir(folder).absolutePath());
    EXPECT_EQ(seenFilters, QStringList({"TIRL Player Interface (*.tlx)", "All File (*)"}));
    // The first name filter is selected when the dialog opens.
    EXPECT_EQ(seenFilter, "TIRL Player Interface (*.tlx)");
    EXPECT_EQ(od.FileName(), "D:\\plug-in\\missing.tlx");
    EXPECT_FALSE(drive.Dir().Exists("plug-in/missing.tlx")) << "the dialog writes no file";
}

TEST_F(RealDialogTest, CancelKeepsTheNameAndTheFocusRecord)
{
    TOpenDialog od(&owner);
    od.SetFileName("Z:\\nowhere\\at\\all.wav");
    int marker = 0;
    // The focus record set before showing the dialog must survive a cancel.
    Application->FocusEntered(&marker);
    WhenShown([](QFileDialog* dlg) { dlg->reject(); });
    EXPECT_FALSE(od.Execute());
    EXPECT_EQ(od.FileName(), "Z:\\nowhere\\at\\all.wav");
    EXPECT_EQ(Application->FocusRecord(), &marker);
}

TEST_F(RealDialogTest, SaveDialogWritesNothing)
{
    tirl::test::MappedDrive drive('D');
    drive.Dir().Write("old.txt", "keep");
    TSaveDialog sd(&owner);
    sd.SetInitialDir("D:\\");
    QString seenDir;
    WhenShown([&](QFileDialog* dlg) {
        seenDir = dlg->directory().absolutePath();
        EXPECT_EQ(dlg->acceptMode(), QFileDialog::AcceptSave);
        // The name of an existing file is chosen, and its content must still read keep afterwards.
        dlg->findChild<QLineEdit*>("fileNameEdit")->setText("old.txt");
        static_cast<QDialog*>(dlg)->accept();
    });
    ASSERT_TRUE(sd.Execute());
    EXPECT_EQ(seenDir, QDir(QString::fromStdString(drive.Dir().Path())).absolutePath());
    EXPECT_EQ(sd.FileName(), "D:\\old.txt");
    EXPECT_EQ(drive.Dir().Read("old.txt"), "keep");
}

} // namespace
