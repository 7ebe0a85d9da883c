#pragma once
#include "vcl/classes.h"

#include <exception>
#include <memory>
#include <vector>

class TForm;

// The application object: title, main form, message loop, the record of the focused
// form and the activation rules, and the standard error box.
class TApplication : public TComponent
{
public:
    TApplication(int& argc, char** argv); // also works when a QApplication already exists
    ~TApplication() override;

    String Title;
    String ExeName() const;

    void Initialize();
    template <class T> void CreateForm(T** ref)
    {
        T* f = new T(this);
        *ref = f;
        if (!mainForm_)
            mainForm_ = f;
        f->DoCreate();
    }
    TForm* MainForm() const { return mainForm_; }
    void SetMainForm(TForm* f) { mainForm_ = f; }
    // Shows the main form and runs the message loop until it closes.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Tests run many programs' lives in one process.
    void ResetTerminated()
    {
        terminated_ = false;
        endingSession_ = false;
    }
    void ProcessMessages();

    // The end of the desktop session (SIGTERM, SIGHUP, SIGINT or the session manager's
    // order to end; watched from Initialize): OnSessionEnd runs once, on the GUI thread, and
    // errors shown meanwhile go to standard error, since nobody is left to answer a box;
    // then the program ends.
    TNotifyEvent OnSessionEnd;
    void EndSession();
    bool EndingSession() const { return endingSession_; }
    // The session manager's request to save (a checkpoint, or the save before a logout that
    // may yet be cancelled): OnSessionEnd runs the same way, and the program goes on.
    void SaveSession();
    bool SavingSession() const { return savingSession_; }

    // The standard error box: caption Title, error icon, the message with a period added
    // when its last character sorts after the period.
    void ShowException(const std::exception& e);
    static String ErrorBoxText(const String& message);

    // The focus record: the window of the program into which the keyboard focus last came.
    const void* FocusRecord() const { return record_; }
    TForm* ActiveForm() const;
    // Called when the keyboard focus comes into `window` (a form, or another window of
    // the program such as the tray menu).
    void FocusEntered(const void* window);
    void WindowDestroyed(const void* window);
    // Modal showing keeps the record and puts it back, without an event.
    const void* BeginModal(const void* window);
    void EndModal(const void* saved);

private:
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool endingSession_ = false;
    bool savingSession_ = false;
    const void* record_ = nullptr;
    std::vector<const void*> modal_; // the windows shown modally, innermost last
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

extern TApplication* Application;
