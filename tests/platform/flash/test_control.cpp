/*
 * Tests the movie control TShockwaveFlash on the FlashTest fixture. It checks the text format of
 * the call trace, which is compared both as written to the file named by TIRL_MOVIE_TRACE and as
 * passed to the call observer. It checks how a call made to fail is traced and raises, and how
 * setting a movie and calling Play decide whether the player shows. It also covers how Qt mouse
 * and key events become window messages for WindowProc, how Perform and a replaced procedure
 * affect the right-button menu, and that opening the audio device leaves SIGINT and SIGTERM at
 * their defaults.
 */
#include "flashtest.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace tirl::flash::test {
namespace {

// Splits on '\n' without an empty last line after a final newline: "a\n\nb\n" gives "a", "", "b".
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

void ExpectSameLines(const std::vector<std::string>& got, const std::vector<std::string>& want)
{
    for (size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
        std::string g = i < got.size() ? got[i] : "<none>";
        std::string w = i < want.size() ? want[i] : "<none>";
        ASSERT_EQ(g, w) << "first difference at line " << i + 1;
    }
}

// A trace line's three inputs and the exact line expected from them.
struct TraceCase
{
    const char* kind;
    const char* name;
    const char* value;
    const char* line;
};

TEST(MovieTrace, LineEscapesBackslashTabCrLf)
{
    // Fields are joined by real tabs. Inside a field a backslash is doubled, and a tab, CR or LF
    // becomes a backslash followed by t, r or n, so a field can never hold a tab or line break of
    // its own.
    const TraceCase cases[] = {
        {"set", "Movie", "D:\\App\\log-ok.swf", "set\tMovie\tD:\\\\App\\\\log-ok.swf"},
        {"call", "Play", "", "call\tPlay\t"},
        {"var", "se_vol_3", "50", "var\tse_vol_3\t50"},
        {"var", "a\tb", "x\r\ny", "var\ta\\tb\tx\\r\\ny"},
        {"var", "back\\slash", "\\t", "var\tback\\\\slash\t\\\\t"},
        {"get", "Movie", "", "get\tMovie\t"},
    };
    for (const TraceCase& c : cases)
        EXPECT_EQ(TShockwaveFlash::TraceLine(c.kind, c.name, c.value), c.line) << c.line;
}

class MovieControl : public FlashTest
{
};

TEST_F(MovieControl, EveryCallIsTracedToTheFileAndTheObserver)
{
    tirl::test::TempDir dir;
    const std::string trace = dir.File("calls.txt");
    // Names the file the trace goes to. Unsetting it below stops the file writes, while the
    // observer still sees every call.
    setenv("TIRL_MOVIE_TRACE", trace.c_str(), 1);
    std::vector<std::string> seen;
    TShockwaveFlash::SetCallObserver([&](const std::string& line) { seen.push_back(line); });

    control->SetMovie(u"Q:\\nowhere\\log-ok.swf");
    control->SetMenu(false);
    control->SetLoop(false);
    // Reading Movie back is itself traced, as a get line.
    EXPECT_EQ(control->Movie(), u"Q:\\nowhere\\log-ok.swf");
    control->Play();
    control->SetVariable(u"playerSoundSwitch", u"off");
    control->SetVariable(u"currentFn", u"D:\\snd\\tab\there.wav");
    control->SetVariable(u"odd\\name", u"two\r\nlines");
    control->SetVariable(u"playerSoundVol", u"16/12/2026");
    unsetenv("TIRL_MOVIE_TRACE");
    control->SetVariable(u"preVol", u"100"); // no longer written to the file

    const std::vector<std::string> want = {
        "set\tMovie\tQ:\\\\nowhere\\\\log-ok.swf",
        "set\tMenu\tfalse",
        "set\tLoop\tfalse",
        "get\tMovie\tQ:\\\\nowhere\\\\log-ok.swf",
        "call\tPlay\t",
        "var\tplayerSoundSwitch\toff",
        "var\tcurrentFn\tD:\\\\snd\\\\tab\\there.wav",
        "var\todd\\\\name\ttwo\\r\\nlines",
        "var\tplayerSoundVol\t16/12/2026",
    };
    ExpectSameLines(Lines(dir.Read("calls.txt")), want);
    std::vector<std::string> wantSeen = want;
    // The observer also receives the call made after the variable was unset.
    wantSeen.push_back("var\tpreVol\t100");
    ExpectSameLines(seen, wantSeen);
}

TEST_F(MovieControl, TraceAppendsToAFileThatHoldsLinesAlready)
{
    tirl::test::TempDir dir;
    dir.Write("calls.txt", "earlier\n");
    setenv("TIRL_MOVIE_TRACE", dir.File("calls.txt").c_str(), 1);
    control->SetVariable(u"preSwitch", u"on");
    unsetenv("TIRL_MOVIE_TRACE");
    // Lines are appended, so the earlier content stays ahead of the new line.
    EXPECT_EQ(dir.Read("calls.txt"), "earlier\nvar\tpreSwitch\ton\n");
}

TEST_F(MovieControl, UnicodeTextIsTracedAsUtf8)
{
    std::vector<std::string> seen;
    TShockwaveFlash::SetCallObserver([&](const std::string& line) { seen.push_back(line); });
    control->SetVariable(u"currentFn", u"D:\\klänge\\\u97f3.wav");
    ASSERT_EQ(seen.size(), 1u);
    // UTF-16 text reaches the observer as its UTF-8 bytes, with the backslashes still doubled.
    EXPECT_EQ(seen[0], "var\tcurrentFn\tD:\\\\kl\xC3\xA4nge\\\\\xE9\x9F\xB3.wav");
}

TEST_F(MovieControl, AFileNameThatIsNotUtf8ReachesThePlayerAndPlays)
{
    // A Latin-1 name, as the program's 8-bit text holds it.
    Start();
    tirl::test::TempDir dir;
    const std::string path = Tone(dir, "caf\xe9.wav", 0.2);
    std::vector<std::string> seen;
    TShockwaveFlash::SetCallObserver([&](const std::string& line) { seen.push_back(line); });
    ASSERT_TRUE(BindAndLoad(*control, 0, path));
    ASSERT_FALSE(seen.empty());
    const std::string tail = "\\\\caf\xe9.wav"; // the trace doubles the backslash
    // The byte that is not UTF-8 reaches the end of the traced line unchanged.
    EXPECT_EQ(seen[0].substr(seen[0].size() - tail.size()), tail) << seen[0];
    // The player also loaded the file under that name.
    EXPECT_EQ(player().Engine().Info(0).status, audio::SlotStatus::Ready);
}

TEST_F(MovieControl, AFailingCallIsTracedThenRaises)
{
    std::vector<std::string> seen;
    TShockwaveFlash::SetCallObserver([&](const std::string& line) { seen.push_back(line); });
    // The predicate sees each trace line and makes that call raise when it returns true; here only
    // the volume of slot 3 fails.
    TShockwaveFlash::SetFailureForTesting(
        [](const std::string& line) { return line.rfind("var\tse_vol_3\t", 0) == 0; });
    control->SetVariable(u"se_vol_2", u"40");
    EXPECT_THROW(control->SetVariable(u"se_vol_3", u"50"), EOleException);
    EXPECT_EQ(player().SlotAt(2).volume, 40);
    EXPECT_EQ(player().SlotAt(3).volume, 100) << "a failed call changes nothing";
    // The failing call is traced before it raises.
    EXPECT_EQ(seen, (std::vector<std::string>{"var\tse_vol_2\t40", "var\tse_vol_3\t50"}));

    TShockwaveFlash::SetFailureForTesting(
        [](const std::string& line) { return line.rfind("get\tMovie", 0) == 0; });
    control->SetMovie(u"Q:\\a.swf");
    // Reading Movie can fail like any other call, once its get line matches.
    EXPECT_THROW(control->Movie(), EOleException);
    TShockwaveFlash::SetFailureForTesting([](const std::string& line) { return line == "call\tPlay\t"; });
    EXPECT_THROW(control->Play(), EOleException);
}

TEST_F(MovieControl, MovieReadsBackAsSetAndAMissingFileLoadsNothing)
{
    // None of these name an existing file. They include an empty path, a relative path and a UNC
    // path, and each is kept exactly as given.
    const std::u16string paths[] = {u"Z:\\no\\such\\dir\\log-ok.swf", u"plug-in\\default.tlx", u"",
                                    u"Q:\\x.tlx", u"\\\\server\\share\\m.swf"};
    for (const std::u16string& p : paths) {
        EXPECT_NO_THROW(control->SetMovie(p));
        EXPECT_EQ(control->Movie(), p);
        EXPECT_NO_THROW(control->Play());
        // Play raises nothing but leaves the control stopped.
        EXPECT_FALSE(control->Playing()) << FromWide(p);
        EXPECT_TRUE(ViewOf(*control)->isHidden()) << "the player shows only for a loaded movie";
    }
}

TEST_F(MovieControl, AnExistingFileIsAMovieAndPlayShowsThePlayer)
{
    // Any contents will do: being an existing file is what makes the path a movie.
    movie.Write("log-ok.swf", "anything at all");
    control->SetMovie(W(tirl::win::WindowsPath(movie.File("log-ok.swf"))));
    EXPECT_FALSE(control->Playing());
    EXPECT_TRUE(ViewOf(*control)->isHidden()) << "before Play the movie's name shows";
    control->Play();
    EXPECT_TRUE(control->Playing());
    EXPECT_FALSE(ViewOf(*control)->isHidden());
    // A directory is no movie.
    control->SetMovie(W(tirl::win::WindowsPath(movie.Path())));
    control->Play();
    EXPECT_FALSE(control->Playing());
}

TEST_F(MovieControl, LoadingAMovieEmptiesTheSlotsButKeepsTheOutput)
{
    Start();
    control->SetVariable(u"se_vol_4", u"30");
    control->SetVariable(u"loopFlag_4", u"true");
    control->SetVariable(u"playerSoundSwitch", u"off");
    control->SetVariable(u"playerSoundVol", u"40");
    // Setting the same movie again reloads it. Slot 4 returns to volume 100 with no loop, while
    // the switch and the master volume stay as set.
    control->SetMovie(control->Movie());
    EXPECT_EQ(player().SlotAt(4).volume, 100);
    EXPECT_FALSE(player().SlotAt(4).loop);
    EXPECT_FALSE(player().SwitchOn());
    EXPECT_EQ(player().MasterVolume(), 40);
    EXPECT_FALSE(control->Playing()) << "a new movie waits for Play";
}

// What a replaced window procedure receives for Qt input.
struct Received
{
    unsigned msg;
    std::uintptr_t w;
    std::intptr_t l;
    bool operator==(const Received&) const = default;
};

TEST_F(MovieControl, QtInputArrivesAsWindowMessages)
{
    std::vector<Received> got;
    // Replaces the procedure outright, so each message is only recorded.
    control->WindowProc = [&](TMessage& m) { got.push_back({m.Msg, m.WParam, m.LParam}); };
    QWidget* w = control->Widget();
    auto mouse = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint at,
                     Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, mods);
        QCoreApplication::sendEvent(w, &e);
    };
    auto key = [&](QEvent::Type type, int k, const QString& text, bool repeat = false) {
        QKeyEvent e(type, k, Qt::NoModifier, text, repeat);
        QCoreApplication::sendEvent(w, &e);
    };
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {10, 20});
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {10, 20});
    mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {11, 21});
    mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {300, 200}, Qt::ShiftModifier);
    mouse(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, {300, 200});
    mouse(QEvent::MouseButtonDblClick, Qt::RightButton, Qt::RightButton, {301, 201});
    mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {479, 239});
    key(QEvent::KeyPress, Qt::Key_3, "3");
    key(QEvent::KeyRelease, Qt::Key_3, "3");
    key(QEvent::KeyPress, Qt::Key_K, "k");
    key(QEvent::KeyPress, Qt::Key_K, "k", true);
    key(QEvent::KeyRelease, Qt::Key_K, "k", true); // auto-repeat: no release in between
    key(QEvent::KeyRelease, Qt::Key_K, "k");
    key(QEvent::KeyPress, Qt::Key_Semicolon, ";");

    // A key press's lParam holds a repeat count of 1, with bit 30 also set for an auto-repeat. A
    // release sets bits 30 and 31, as in Win32 keystroke messages.
    auto down = [](std::intptr_t repeat) { return 1 | repeat; };
    const std::intptr_t up = 1 | (std::intptr_t(1) << 30) | (std::intptr_t(1) << 31);
    // wParam carries the held buttons and modifiers as Win32 mouse messages do: 0x0001 left,
    // 0x0002 right, 0x0004 Shift. A release carries none. The auto-repeated release yields no
    // message, so K has two downs and a single up.
    const std::vector<Received> want = {
        {WM_LBUTTONDOWN, 0x0001, MAKELPARAM(10, 20)},
        {WM_LBUTTONUP, 0, MAKELPARAM(10, 20)},
        {WM_LBUTTONDBLCLK, 0x0001, MAKELPARAM(11, 21)},
        {WM_RBUTTONDOWN, 0x0002 | 0x0004, MAKELPARAM(300, 200)},
        {WM_RBUTTONUP, 0, MAKELPARAM(300, 200)},
        {WM_RBUTTONDBLCLK, 0x0002, MAKELPARAM(301, 201)},
        {WM_MOUSEMOVE, 0, MAKELPARAM(479, 239)},
        {WM_KEYDOWN, 0x33, down(0)},
        {WM_KEYUP, 0x33, up},
        {WM_KEYDOWN, 0x4B, down(0)},
        {WM_KEYDOWN, 0x4B, down(std::intptr_t(1) << 30)},
        {WM_KEYUP, 0x4B, up},
        {WM_KEYDOWN, 0xBA, down(0)},
    };
    // Fields are compared one by one so that a failure names the field and the message index.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].msg, want[i].msg) << "message " << i;
        EXPECT_EQ(got[i].w, want[i].w) << "message " << i;
        EXPECT_EQ(got[i].l, want[i].l) << "message " << i;
    }
}

TEST_F(MovieControl, PerformGoesThroughTheCurrentWindowProcedure)
{
    std::vector<unsigned> got;
    TWndMethod old = control->WindowProc;
    // Wraps the previous procedure. Result is set to 7 before the call, and the answer of 35 shows
    // that the default procedure overwrote it with 0 before 35 was added.
    control->WindowProc = [&](TMessage& m) {
        got.push_back(m.Msg);
        m.Result = 7;
        old(m);
        m.Result += 35;
    };
    EXPECT_EQ(control->Perform(WM_LBUTTONUP, 0, 0), 35) << "the default procedure answers 0";
    EXPECT_EQ(control->Perform(WM_KEYUP, 'A', 0), 35);
    EXPECT_EQ(got, (std::vector<unsigned>{WM_LBUTTONUP, WM_KEYUP}));
}

TEST_F(MovieControl, ARightButtonPressOpensTheContextMenuUnlessMenuIsOff)
{
    Start();
    // Only WM_RBUTTONDOWN opens the menu; a release or a double click does not.
    control->Perform(WM_RBUTTONUP, 0, MAKELPARAM(50, 50));
    EXPECT_FALSE(control->ContextMenuOpenForTesting()) << "a release does nothing";
    control->Perform(WM_RBUTTONDBLCLK, 0, MAKELPARAM(50, 50));
    EXPECT_FALSE(control->ContextMenuOpenForTesting());
    control->Perform(WM_RBUTTONDOWN, 0x0002, MAKELPARAM(50, 50));
    EXPECT_TRUE(control->ContextMenuOpenForTesting());
    // Hiding every top-level child window closes the menu, and the control notices.
    for (QObject* o : control->Widget()->children())
        if (auto* m = qobject_cast<QWidget*>(o); m && m->isWindow())
            m->hide();
    EXPECT_FALSE(control->ContextMenuOpenForTesting());

    control->SetMenu(false);
    control->Perform(WM_RBUTTONDOWN, 0x0002, MAKELPARAM(50, 50));
    EXPECT_FALSE(control->ContextMenuOpenForTesting());
}

TEST_F(MovieControl, TurningThePressIntoAReleaseKeepsTheMenuShut)
{
    // The program's procedure in front of the control: 516 goes on as 517, the press itself stops.
    Start();
    TWndMethod old = control->WindowProc;
    // The press never reaches the old procedure; it arrives there only as a release, which opens
    // nothing.
    control->WindowProc = [&](TMessage& m) {
        if (m.Msg == WM_RBUTTONDOWN) {
            control->Perform(WM_RBUTTONUP, m.WParam, m.LParam);
            return;
        }
        old(m);
    };
    QWidget* w = control->Widget();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(40, 40), QPointF(w->mapToGlobal(QPoint(40, 40))),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    EXPECT_FALSE(control->ContextMenuOpenForTesting());
}

TEST_F(MovieControl, AltCombinationsAreLeftToTheWindow)
{
    std::vector<unsigned> got;
    control->WindowProc = [&](TMessage& m) { got.push_back(m.Msg); };
    QKeyEvent altF4(QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier);
    QCoreApplication::sendEvent(control->Widget(), &altF4);
    // Alt+F4 stays unaccepted and sends no message, so the event passes on to the parent.
    EXPECT_FALSE(altF4.isAccepted()) << "the frame above must see it";
    EXPECT_TRUE(got.empty());
}

TEST_F(MovieControl, AboutThePlayerIsAMessage)
{
    Start();
    control->Perform(WM_RBUTTONDOWN, 2, MAKELPARAM(5, 5));
    QMenu* menu = nullptr;
    for (QObject* o : control->Widget()->children())
        if (auto* m = dynamic_cast<QMenu*>(o))
            menu = m;
    ASSERT_NE(menu, nullptr);
    QAction* about = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == "About the player")
            about = a;
    ASSERT_NE(about, nullptr);
    tirl::vcl::ModalSeam::ClearSeen();
    // Queues an answer of 1 for the modal request the action raises. Seen then holds what was
    // asked.
    tirl::vcl::ModalSeam::Push([](tirl::vcl::ModalRequest&) { return 1; });
    about->trigger();
    menu->hide();
    ASSERT_EQ(tirl::vcl::ModalSeam::Seen().size(), 1u);
    EXPECT_EQ(tirl::vcl::ModalSeam::Seen()[0].kind, tirl::vcl::ModalKind::Message);
    EXPECT_EQ(tirl::vcl::ModalSeam::Seen()[0].caption, "About the player");
}

TEST_F(MovieControl, TheAudioDeviceLeavesTheSignalsAlone)
{
    // The control has opened the audio device by now; SIGINT and SIGTERM must still end the program.
    ASSERT_TRUE(control->PlayerForTesting()->Engine().HasDevice());
    for (int sig : {SIGINT, SIGTERM}) {
        // Zero-initialized, then filled by sigaction with the current disposition; a null new
        // action leaves the disposition as it is.
        struct sigaction now
        {
        };
        ASSERT_EQ(sigaction(sig, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << sig;
    }
}

} // namespace
} // namespace tirl::flash::test
