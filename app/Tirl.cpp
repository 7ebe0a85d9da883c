// The program entry.
#include "uMain.h"

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    Application->Initialize();
    Application->Title = "TIRL";
    Application->CreateForm(&frmTirl);
    // The session-end hook forwards to the main window only while frmTirl is set; otherwise it
    // does nothing.
    Application->OnSessionEnd = [](TObject* Sender) {
        if (frmTirl)
            frmTirl->AppSessionEnd(Sender);
    };
    Application->Run();
    return 0;
}
