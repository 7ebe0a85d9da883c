#include "vcl/sessionend.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace tirl::vcl {
namespace {

// The handler only writes a byte here; the GUI thread reads it through a notifier.
int g_pipe[2] = {-1, -1};

void OnSignal(int signo)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signo);
    [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

// The session manager's Die reaches the application as a Quit event; the program ends
// through its own session end instead of closing its windows.
class QuitFilter : public QObject
{
public:
    QuitFilter(std::function<void()> onEnd, QObject* parent) : QObject(parent), onEnd_(std::move(onEnd)) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o != QCoreApplication::instance() || e->type() != QEvent::Quit)
            return false;
        onEnd_();
        return true;
    }

private:
    std::function<void()> onEnd_;
};

} // namespace

void WatchSessionEnd(std::function<void()> onSave, std::function<void()> onEnd)
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || g_pipe[0] >= 0)
        return;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("session end: pipe");
        return;
    }
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [onEnd] {
        unsigned char bytes[64];
        while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
        }
        onEnd();
    });
    for (int signo : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction old = {};
        if (::sigaction(signo, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        struct sigaction sa = {};
        sa.sa_handler = OnSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        ::sigaction(signo, &sa, nullptr);
    }
    // The request to save comes for a checkpoint as for a logout, and a logout can still be
    // cancelled: the program saves and goes on. Only the order to end (Die) ends it.
    QObject::connect(
        app, &QGuiApplication::commitDataRequest, app, [onSave](QSessionManager&) { onSave(); },
        Qt::DirectConnection);
    app->installEventFilter(new QuitFilter(onEnd, app));
}

} // namespace tirl::vcl
