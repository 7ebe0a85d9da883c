// The end of the desktop session: the application's event, once, with errors on standard
// error instead of a box, and the signals that bring it.
#include "vcl/forms.h"
#include "vcl/modal.h"
#include "vclfixture.h"
#include "waituntil.h"

#include <QCoreApplication>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>

namespace {

class SessionEndTest : public tirl::test::VclTest
{
protected:
    // Clears the handler and the terminated flag so the next test finds an Application whose
    // session never ended; the base tear-down runs last.
    void TearDown() override
    {
        Application->OnSessionEnd = nullptr;
        Application->ResetTerminated();
        VclTest::TearDown();
    }
};

TEST_F(SessionEndTest, RunsTheEventOnceReportsErrorsOnStandardErrorAndEnds)
{
    int runs = 0;
    // The handler both shows an exception and throws one. While the session ends, both must go to
    // standard error as "TIRL: ", the message and a full stop, and not to a box.
    Application->OnSessionEnd = [&](TObject* Sender) {
        EXPECT_EQ(Sender, Application);
        EXPECT_TRUE(Application->EndingSession());
        ++runs;
        Application->ShowException(EIniFileException("Unable to write to D:\\App\\sel.ini"));
        throw Exception("Unable to write to D:\\App\\Key.ini");
    };
    ::testing::internal::CaptureStderr();
    // Called twice, yet the event must run only once, so the second call does nothing.
    Application->EndSession();
    Application->EndSession();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(err,
              "TIRL: Unable to write to D:\\App\\sel.ini.\nTIRL: Unable to write to D:\\App\\Key.ini.\n");
    EXPECT_TRUE(Application->Terminated());
    // Seen staying empty shows that ShowException did not go through the ModalSeam.
    EXPECT_EQ(tirl::vcl::ModalSeam::Seen().size(), 0u) << "no box while the session ends";
}

TEST_F(SessionEndTest, ASaveRequestRunsTheEventWithErrorsOnStandardErrorAndTheProgramGoesOn)
{
    int runs = 0;
    Application->OnSessionEnd = [&](TObject* Sender) {
        EXPECT_EQ(Sender, Application);
        // During SaveSession only SavingSession is true, so a handler can tell a checkpoint apart
        // from the end.
        EXPECT_TRUE(Application->SavingSession());
        EXPECT_FALSE(Application->EndingSession());
        ++runs;
        throw Exception("Unable to write to D:\\App\\sel.ini");
    };
    ::testing::internal::CaptureStderr();
    Application->SaveSession();
    Application->SaveSession(); // every checkpoint saves
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(err,
              "TIRL: Unable to write to D:\\App\\sel.ini.\nTIRL: Unable to write to D:\\App\\sel.ini.\n");
    // A save does not terminate, and the saving flag drops after each call even though the handler
    // threw.
    EXPECT_FALSE(Application->Terminated());
    EXPECT_FALSE(Application->SavingSession());
    EXPECT_EQ(tirl::vcl::ModalSeam::Seen().size(), 0u) << "no box while the session saves";
    // After the save, errors are shown in the box again.
    tirl::vcl::ModalSeam::Push([](tirl::vcl::ModalRequest&) { return 1; });
    Application->ShowException(Exception("later"));
    ASSERT_EQ(tirl::vcl::ModalSeam::Seen().size(), 1u);
    EXPECT_EQ(tirl::vcl::ModalSeam::Seen()[0].kind, tirl::vcl::ModalKind::ErrorBox);
}

TEST_F(SessionEndTest, TheOrderToEndReachesTheApplicationAsQuitAndEndsTheSession)
{
    // Initialize must run first; after it, a Quit event sent to the application ends the session.
    Application->Initialize();
    int runs = 0;
    Application->OnSessionEnd = [&](TObject*) { ++runs; };
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(SessionEndTest, TheSessionSignalsBringItOnTheGuiThreadButOneStartedIgnoredStaysIgnored)
{
    // Started as under nohup: hangups are ignored and stay so.
    struct sigaction ignore = {};
    // SIGHUP is ignored before Initialize so that Initialize finds it ignored from the start. The
    // previous action is kept in before so it can be put back at the end.
    ignore.sa_handler = SIG_IGN;
    struct sigaction before = {};
    ::sigaction(SIGHUP, &ignore, &before);
    Application->Initialize();

    int runs = 0;
    Application->OnSessionEnd = [&](TObject*) { ++runs; };
    auto runsAfter = [&](int signo) {
        // Each run starts from a reset flag and a zero count, so an event from the previous signal
        // cannot satisfy this wait.
        Application->ResetTerminated();
        runs = 0;
        ::raise(signo);
        // The handler only writes to the pipe; the event comes when the loop reads it.
        EXPECT_EQ(runs, 0);
        // The event loop is pumped in 50 ms slices for up to two seconds, until the pipe's wakeup
        // has run the event.
        tirl::test::WaitUntil(
            [&] {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                return runs != 0;
            },
            std::chrono::seconds(2));
        return runs;
    };
    EXPECT_EQ(runsAfter(SIGTERM), 1);
    EXPECT_EQ(runsAfter(SIGINT), 1);
    struct sigaction hup = {};
    ::sigaction(SIGHUP, nullptr, &hup);
    EXPECT_EQ(hup.sa_handler, SIG_IGN);

    // Default handling of the signals Initialize took is restored, and so is the saved SIGHUP
    // action, so later tests in the process start from those.
    for (int signo : {SIGTERM, SIGINT})
        std::signal(signo, SIG_DFL);
    ::sigaction(SIGHUP, &before, nullptr);
}

} // namespace
