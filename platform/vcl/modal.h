#pragma once
#include "vcl/classes.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class TForm;

// One seam for every modal interaction, so that tests answer them without a person and
// without waiting: the test says the answer before the code asks; the layer gives it
// without showing anything; a missing answer fails at once instead of hanging.
namespace tirl::vcl {

enum class ModalKind
{
    Form,
    Message,
    Confirm,
    ErrorBox,
    OpenFile,
    SaveFile
};

struct ModalRequest
{
    ModalKind kind = ModalKind::Form;
    TForm* form = nullptr; // for Form
    String caption;
    String text;     // message text; for file dialogs the filter
    String fileName; // file dialogs: in the current name, out the chosen one (a Windows path)
    String owner;    // caption of the owning window, when there is one
};

// An answer returns the modal result (1 OK / 6 Yes / …; for a file dialog 1 = a file was
// chosen, 0 = cancelled). For a form it may work the form (click its buttons) and return
// the form's result, or return kRunModal to let the form run its own loop (timers are
// then driven by the test clock when it is on, or by real time with a limit).
constexpr int kRunModal = -1;
using ModalAnswer = std::function<int(ModalRequest&)>;

class ModalSeam
{
public:
    // While installed, every modal interaction takes the next queued answer; with none
    // queued, `onUnexpected` is told and the interaction is cancelled.
    static void Install(std::function<void(const std::string&)> onUnexpected);
    static void Uninstall();
    static bool Installed();
    static void Push(ModalAnswer answer);
    static size_t Pending();
    static void ClearPending();
    // Everything that was shown, in order.
    static const std::vector<ModalRequest>& Seen();
    static void ClearSeen();

    // The layer's side.
    static int Take(ModalRequest& request);
    static void Unexpected(const std::string& what);
    // The time limit for a form's own loop under the seam, in real milliseconds.
    static int RealTimeLimitMs;
    // The wait between two passes of `form`'s own loop under the seam, from now: with the
    // test clock on, the next timer runs; else real events, within RealTimeLimitMs. False
    // (and told as unexpected) when the form can end no other way: no timer runs, or the
    // time is up.
    static std::function<bool()> FormLoopWait(const TForm* form);
};

// Asks the seam for the answer to `request` when tests have installed it, after naming the
// request's owner: for a form the form that owns it, for every other interaction the
// active form (the window it opens over). Empty when no seam is installed: the caller
// shows the real thing.
std::optional<int> AskSeam(ModalRequest& request);

// A real modal showing of `window`, from here to End() or the end of the scope: the
// application keeps its focus record and puts it back without an event. A window that goes
// with the showing (a dialog object of the caller's) is forgotten as well, so that the
// record never names it afterwards.
class ModalShowing
{
public:
    enum WindowLife
    {
        WindowStays,
        WindowGoes
    };
    explicit ModalShowing(const void* window, WindowLife life = WindowStays);
    ~ModalShowing();
    ModalShowing(const ModalShowing&) = delete;
    ModalShowing& operator=(const ModalShowing&) = delete;
    void End();

private:
    const void* window_;
    const void* saved_;
    WindowLife life_;
    bool ended_ = false;
};

} // namespace tirl::vcl
