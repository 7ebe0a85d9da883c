/*
 * Implements the test seam for modal interactions on one process-wide state. Push queues answers,
 * and Take consumes them in order and records every request in Seen. Unexpected reports anything
 * left unanswered to the callback given at Install. AskSeam is the entry the layer calls before
 * showing anything, FormLoopWait drives a form's own loop under the seam, and ModalShowing
 * brackets a real modal showing with the application's BeginModal and EndModal.
 */
#include "vcl/modal.h"

#include "vcl/forms.h"
#include "vcl/testclock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <deque>

namespace tirl::vcl {
namespace {
struct SeamState
{
    bool installed = false;
    std::function<void(const std::string&)> onUnexpected;
    std::deque<ModalAnswer> answers;
    std::vector<ModalRequest> seen;
};
SeamState& Seam()
{
    static SeamState s;
    return s;
}
} // namespace

int ModalSeam::RealTimeLimitMs = 10000;

void ModalSeam::Install(std::function<void(const std::string&)> onUnexpected)
{
    auto& s = Seam();
    s.installed = true;
    s.onUnexpected = std::move(onUnexpected);
    s.answers.clear();
    s.seen.clear();
}

void ModalSeam::Uninstall()
{
    auto& s = Seam();
    s.installed = false;
    s.answers.clear();
    // The record of shown requests is kept, so a test can still read Seen after uninstalling.
    s.onUnexpected = nullptr;
}

bool ModalSeam::Installed()
{
    return Seam().installed;
}
void ModalSeam::Push(ModalAnswer answer)
{
    Seam().answers.push_back(std::move(answer));
}
size_t ModalSeam::Pending()
{
    return Seam().answers.size();
}
void ModalSeam::ClearPending()
{
    Seam().answers.clear();
}
const std::vector<ModalRequest>& ModalSeam::Seen()
{
    return Seam().seen;
}
void ModalSeam::ClearSeen()
{
    Seam().seen.clear();
}

void ModalSeam::Unexpected(const std::string& what)
{
    auto& s = Seam();
    if (s.onUnexpected)
        s.onUnexpected(what);
}

int ModalSeam::Take(ModalRequest& request)
{
    auto& s = Seam();
    // The request is recorded before any answer runs, so even an unanswered one appears in Seen.
    s.seen.push_back(request);
    if (s.answers.empty()) {
        Unexpected("no answer for a modal interaction: " + request.caption + " / " + request.text);
        // With no answer the interaction is cancelled: 0 for a file dialog, 2 for everything else.
        return request.kind == ModalKind::OpenFile || request.kind == ModalKind::SaveFile ? 0 : 2;
    }
    ModalAnswer a = std::move(s.answers.front());
    s.answers.pop_front();
    int r = a(request);
    // The answer may have written the chosen file name into the request; the recorded copy is
    // updated to match.
    s.seen.back().fileName = request.fileName;
    return r;
}

std::function<bool()> ModalSeam::FormLoopWait(const TForm* form)
{
    const bool testClock = TestClock::Enabled();
    QElapsedTimer clock;
    clock.start();
    // The clock starts when FormLoopWait is called and is copied into the lambda, so the limit
    // counts from that moment, not from each pass.
    return [form, testClock, clock] {
        if (!Installed()) { // uninstalled meanwhile: the real wait
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            return true;
        }
        if (testClock) {
            if (TestClock::AdvanceToNext())
                return true;
            Unexpected("modal form '" + form->Caption() + "' waits, and no timer runs");
            return false;
        }
        if (clock.elapsed() > RealTimeLimitMs) {
            Unexpected("modal form '" + form->Caption() + "' did not end in time");
            return false;
        }
        // Waits at most 20 ms per pass, so the time limit is checked again at least that often.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        return true;
    };
}

std::optional<int> AskSeam(ModalRequest& request)
{
    if (!ModalSeam::Installed())
        return std::nullopt;
    const TForm* owner = nullptr;
    if (request.kind == ModalKind::Form)
        owner = request.form ? dynamic_cast<const TForm*>(request.form->Owner()) : nullptr;
    else if (Application)
        owner = Application->ActiveForm();
    if (owner)
        request.owner = owner->Caption();
    return ModalSeam::Take(request);
}

ModalShowing::ModalShowing(const void* window, WindowLife life)
    : window_(window), saved_(Application ? Application->BeginModal(window) : nullptr), life_(life)
{
}

ModalShowing::~ModalShowing()
{
    End();
}

void ModalShowing::End()
{
    // End runs both explicitly and from the destructor; the flag makes every call after the first
    // do nothing.
    if (ended_)
        return;
    ended_ = true;
    if (!Application)
        return;
    Application->EndModal(saved_);
    if (life_ == WindowGoes)
        Application->WindowDestroyed(window_);
}

} // namespace tirl::vcl
