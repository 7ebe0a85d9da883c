// Shows one of the windows that no command of the program reaches, as the program would
// show it, so that the end-to-end pictures can take them too:
//   show_dialog item     the sound-entry dialog, filled as for a sound being modified
//   show_dialog group    the group-caption dialog, filled as for a group being modified
//   show_dialog confirm  the confirmation box of the group tree
// The main window is built but not created or shown, so no movie and no file is touched.
// Prints the modal result when the window closes.
#include "dialogs/uGroupEdit.h"
#include "dialogs/uItemEdit.h"
#include "skin/skinctrls.h"
#include "skin/skinmessage.h"
#include "uMain.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: show_dialog item|group|confirm\n");
        return 2;
    }
    TApplication app(argc, argv);
    Application->Initialize();
    Application->Title = "TIRL";
    // A steady caret, so that a picture does not depend on the moment it is taken.
    QApplication::setCursorFlashTime(0);
    frmTirl = new TfrmTirl(Application);

    int result = -1;
    if (std::strcmp(argv[1], "item") == 0) {
        frmItemEdit = NewForm<TfrmItemEdit>(frmTirl);
        frmItemEdit->edtSoundName->SetText(ToWide("Applause"));
        frmItemEdit->edtSoundPath->SetText(ToWide("Z:\\sounds\\applause.wav"));
        result = frmItemEdit->ShowModal();
        delete frmItemEdit;
    } else if (std::strcmp(argv[1], "group") == 0) {
        frmGroupEdit = NewForm<TfrmGroupEdit>(frmTirl);
        frmGroupEdit->edtGroupName->SetText(ToWide("Jingles"));
        result = frmGroupEdit->ShowModal();
        delete frmGroupEdit;
    } else if (std::strcmp(argv[1], "confirm") == 0) {
        result =
            frmTirl->ssmMsg->MessageDlg("Are you sure to remove this group?", mtConfirmation, mbYes | mbNo);
    } else {
        std::fprintf(stderr, "show_dialog: unknown window '%s'\n", argv[1]);
        return 2;
    }
    std::printf("%d\n", result);
    delete frmTirl;
    return 0;
}
