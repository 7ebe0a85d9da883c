/*
 * Runs the program's life around Qt. The constructor creates a QApplication only when none exists
 * and sets the global Application. Run shows the main form and enters Qt's loop, and Terminate
 * leaves that loop. Session save and session end both raise OnSessionEnd through Dispatch; flags
 * keep either from running again while it is under way, and EndSession also terminates. The focus
 * record tracks the window that last got the keyboard focus and raises OnDeactivate and OnActivate
 * through Dispatch. The modal stack keeps focus changes to the innermost modal window.
 */
#include "vcl/application.h"

#include "vcl/contextkey.h"
#include "vcl/dispatch.h"
#include "vcl/forms.h"
#include "vcl/liveforms.h"
#include "vcl/messagebox.h"
#include "vcl/modal.h"
#include "vcl/qtconvert.h"
#include "vcl/sessionend.h"
#include "win/files.h"

#include <QApplication>
#include <QThread>
#include <QWidget>
#include <cstdio>

TApplication* Application = nullptr;

using tirl::vcl::LiveForms;

struct TApplication::Impl
{
    std::unique_ptr<QApplication> ownApp;
    bool running = false;
};

TApplication::TApplication(int& argc, char** argv) : TComponent(nullptr), impl_(std::make_unique<Impl>())
{
    // Only a QApplication created here is owned by impl_ and freed with this object.
    if (!QApplication::instance())
        impl_->ownApp = std::make_unique<QApplication>(argc, argv);
    // Closing the last window does not end the loop; only Terminate or the session end does.
    QApplication::setQuitOnLastWindowClosed(false);
    // The windows' font, in the metric-compatible face of this machine.
    QApplication::setFont(tirl::vcl::WindowFont());
    tirl::vcl::WatchContextKey();
    Application = this;
}

TApplication::~TApplication()
{
    DestroyComponents();
    if (Application == this)
        Application = nullptr;
}

String TApplication::ExeName() const
{
    return tirl::win::ModuleFileName();
}

void TApplication::Initialize()
{
    tirl::vcl::WatchSessionEnd([this] { SaveSession(); }, [this] { EndSession(); });
}

void TApplication::SaveSession()
{
    // This is skipped while the session is ending or a save is already running, so OnSessionEnd is
    // never re-entered.
    if (endingSession_ || savingSession_)
        return;
    savingSession_ = true;
    if (OnSessionEnd)
        tirl::vcl::Dispatch([this] { OnSessionEnd(this); });
    savingSession_ = false;
}

void TApplication::EndSession()
{
    if (endingSession_)
        return;
    endingSession_ = true;
    if (OnSessionEnd)
        tirl::vcl::Dispatch([this] { OnSessionEnd(this); });
    // Terminate sets terminated_, so a later Run returns at once, and it leaves the loop when the
    // loop is already running.
    Terminate();
    // Before the message loop runs (a message shown while the main form is created), the
    // box's own loop has to end too.
    if (!impl_->running && QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

void TApplication::Run()
{
    // With no main form, or after Terminate (for example when the session ended during start-up),
    // nothing is shown.
    if (!mainForm_ || terminated_)
        return;
    // The name that a desktop's startup list shows for the program.
    tirl::win::SetModuleDescription(Title);
    mainForm_->Show();
    mainForm_->BringToFront();
    impl_->running = true;
    // Showing the form may run a handler that terminates; exec would then wait for an exit that
    // already happened.
    if (!terminated_)
        QApplication::exec();
    impl_->running = false;
}

void TApplication::Terminate()
{
    terminated_ = true;
    if (impl_->running)
        QCoreApplication::exit(0);
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents();
}

String TApplication::ErrorBoxText(const String& message)
{
    String text = message;
    // "Disk full" ends in 'l', which sorts after '.', so it becomes "Disk full."; "Done!" keeps
    // its ending because '!' sorts before '.'. The byte is compared unsigned, so a multibyte UTF-8
    // ending also gets a period.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

void TApplication::ShowException(const std::exception& e)
{
    String text = ErrorBoxText(e.what());
    // While the session ends or saves, nobody can answer a box, so the text goes to standard error
    // as "Title: text".
    if (endingSession_ || savingSession_) {
        std::fprintf(stderr, "%s: %s\n", Title.c_str(), text.c_str());
        return;
    }
    tirl::vcl::ModalRequest req;
    req.kind = tirl::vcl::ModalKind::ErrorBox;
    req.caption = Title;
    req.text = text;
    // When AskSeam takes the request the framed box is not shown.
    if (tirl::vcl::AskSeam(req))
        return;
    // In the program's own frame with the main window's look, not the window manager's.
    tirl::vcl::ShowFramedBox(Title, tirl::vcl::BoxIcon::Error, text, mbOK, [this](TForm& box) {
        // Without a main form the box keeps its default icon and style sheet.
        if (!mainForm_)
            return;
        box.Widget()->setWindowIcon(mainForm_->Widget()->windowIcon());
        box.Widget()->setStyleSheet(mainForm_->Widget()->styleSheet());
    });
}

TForm* TApplication::ActiveForm() const
{
    // record_ may be any program window; it counts as a form only while LiveForms holds it, so the
    // tray menu or a destroyed form gives null.
    if (record_ && LiveForms().count(record_))
        return static_cast<TForm*>(const_cast<void*>(record_));
    return nullptr;
}

void TApplication::FocusEntered(const void* window)
{
    // Focus coming back into the recorded window raises no event.
    if (window == record_)
        return;
    // While a window is shown modally the others are disabled: no focus comes into them.
    if (window && !modal_.empty() && window != modal_.back())
        return;
    // The old form, if still live, gets OnDeactivate before the record moves on.
    if (TForm* old = ActiveForm()) {
        if (old->OnDeactivate)
            tirl::vcl::Dispatch([old] { old->OnDeactivate(old); });
    }
    record_ = window;
    // A window that is not a live form is recorded, but it raises no OnActivate.
    if (window && LiveForms().count(window)) {
        auto* f = static_cast<TForm*>(const_cast<void*>(window));
        if (f->OnActivate)
            tirl::vcl::Dispatch([f] { f->OnActivate(f); });
    }
}

void TApplication::WindowDestroyed(const void* window)
{
    // A destroyed window stops being the record without raising OnDeactivate.
    if (record_ == window)
        record_ = nullptr;
}

const void* TApplication::BeginModal(const void* window)
{
    const void* saved = record_;
    // The window is pushed first so that FocusEntered's modal check lets it through, and its
    // OnActivate is raised.
    modal_.push_back(window);
    FocusEntered(window);
    return saved;
}

void TApplication::EndModal(const void* saved)
{
    // Each EndModal pairs with a BeginModal, innermost first; the record returns to the value that
    // BeginModal returned.
    if (!modal_.empty())
        modal_.pop_back();
    record_ = saved;
}
