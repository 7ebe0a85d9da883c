// The about box and the web-page openers: the box's form data and look, its two links, and
// the three page operations of the main window, with a recording opener in place of a browser.
#include "appfixture.h"
#include "dialogs/uAbout.h"
#include "skin/skinctrls.h"
#include "skin/skinform.h"
#include "skin/skinmenu.h"
#include "userinput.h"
#include "vcl/actnlist.h"
#include "vcl/formframe.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"
#include "waituntil.h"
#include "win/shell.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QToolButton>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace tirl::test;
using tirl::vcl::ModalKind;
using tirl::vcl::ModalRequest;
using tirl::vcl::ModalSeam;
using tirl::vcl::UserClick;

namespace {

// Stands in for the desktop's opener: each start appends its argument count and first
// argument to a file, so a test sees exactly what the shell was handed.
class RecordingOpener
{
public:
    // Writes a shell script that appends "$# $1" to opened.txt for each run, makes it executable
    // by its owner and installs it as the shell open command, so every ShellExecuteA open runs the
    // script.
    RecordingOpener()
    {
        // The output path is single-quoted inside the script so that it stays one word.
        dir_.Write("open.sh",
                   "#!/bin/sh\nprintf '%s %s\\n' \"$#\" \"$1\" >> '" + dir_.File("opened.txt") + "'\n");
        std::filesystem::permissions(dir_.File("open.sh"), std::filesystem::perms::owner_all);
        tirl::win::SetShellOpenCommand(dir_.File("open.sh"));
    }
    // Clears the installed command when the recorder goes away, so later tests do not run this
    // script.
    ~RecordingOpener() { tirl::win::SetShellOpenCommand(""); }

    // Each line holds one run of the script, in the order the runs appended to the file.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::istringstream in(dir_.Read("opened.txt"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // The opener runs on its own; wait for it, but never longer than the limit.
    std::vector<std::string> WaitForLines(size_t count, int limitMs = 10000) const
    {
        std::vector<std::string> lines;
        // Polls every 10 ms. On timeout it returns the lines it read last, even if there are fewer
        // than count, so the caller's comparison shows the shortfall.
        WaitUntil(
            [&] {
                lines = Lines();
                return lines.size() >= count;
            },
            std::chrono::milliseconds(limitMs), std::chrono::milliseconds(10));
        return lines;
    }

    // Starts one more opener and waits for it, so that an earlier start would show up first.
    std::vector<std::string> LinesAfterSentinel() const
    {
        // Counts the lines before the sentinel starts, so the wait targets exactly one more line.
        size_t before = Lines().size();
        // The script records this as "1 sentinel", the same format as a real address.
        ShellExecuteA(nullptr, "open", "sentinel", nullptr, nullptr, SW_SHOWNORMAL);
        return WaitForLines(before + 1);
    }

private:
    TempDir dir_;
};

std::vector<std::string> Opened(std::initializer_list<const char*> addresses)
{
    std::vector<std::string> lines;
    for (const char* a : addresses)
        lines.push_back(std::string("1 ") + a);
    return lines;
}

// If the modal form is something else, records a failure naming its caption and returns null;
// callers then answer with mrCancel.
TfrmAbout* AboutOf(ModalRequest& r)
{
    auto* about = dynamic_cast<TfrmAbout*>(r.form);
    EXPECT_NE(about, nullptr) << "the modal form is not the about box: " << r.caption;
    return about;
}

// Open means shown modally and still visible, with no modal result yet; any click that closes the
// box sets a result.
bool StillOpen(TfrmAbout* about)
{
    return about->Modal() && about->ModalResult() == mrNone && about->Visible();
}

class AboutTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        StartProgram();
        // Drops the modal requests recorded while the program started, so each test counts only
        // its own.
        ModalSeam::ClearSeen();
    }

    // The options menu as the user works it: open it, then choose the entry.
    bool ChooseFromOptions(TMenuItem* item)
    {
        // The options button has to open the menu first. UserChoose reports whether the entry
        // could be chosen, and a greyed entry yields false.
        UserClick(frmTirl->ssbOptions);
        return item->UserChoose();
    }

    // Searches only the entries the menu shows at the moment; if none matches it records a failure
    // and returns a default entry.
    static TMenuEntryView EntryShown(const String& caption)
    {
        for (const TMenuEntryView& e : frmTirl->ssMenu->Shown())
            if (e.caption == caption)
                return e;
        ADD_FAILURE() << "the options menu shows no entry " << caption;
        return {};
    }
};

TEST_F(AboutTest, TheBoxIsBuiltAsItsFormDataSays)
{
    // Builds the form from its form data without showing it.
    std::unique_ptr<TfrmAbout> about(NewForm<TfrmAbout>(frmTirl));
    EXPECT_EQ(about->Caption(), "About");
    EXPECT_EQ(about->ClientWidth(), 454);
    EXPECT_EQ(about->ClientHeight(), 166);
    EXPECT_EQ(about->Color(), clWhite);
    EXPECT_EQ(about->Position, poDesktopCenter);
    // Only the close icon is set, and the frame agrees by showing a close button but no minimize
    // or tray button.
    EXPECT_EQ(about->SeSkinForm1->BorderIcons(), unsigned(biClose));
    EXPECT_TRUE(about->Frame().closeButton);
    EXPECT_FALSE(about->Frame().minimizeButton);
    EXPECT_FALSE(about->Frame().trayButton);
    EXPECT_EQ(about->SeSkinForm1->SkinEngine, frmTirl->sseMain);

    EXPECT_EQ(about->SeSkinLabel1->Caption(), "TIRL (Quarn) v1.0");
    EXPECT_EQ(about->SeSkinLabel1->BoundsRect(), Bounds(24, 8, 411, 32));
    EXPECT_EQ(about->SeSkinLabel1->Font().Name, "Arial");
    EXPECT_EQ(about->SeSkinLabel1->Font().Height, 27);
    EXPECT_EQ(about->SeSkinLabel1->Font().Style, unsigned(fsBold | fsItalic));
    EXPECT_TRUE(about->SeSkinLabel1->Transparent());
    EXPECT_EQ(about->Bevel1->BoundsRect(), Bounds(16, 48, 425, 2));

    struct Row
    {
        const char* name;
        TLabel* label;
        int left, top;
        std::string caption;
        bool link;
    } rows[] = {
        {"Label1", about->Label1, 16, 56, "Copyright (C) 2026 The TIRL developers. All rights reserved.",
         false},
        {"Label2", about->Label2, 16, 72, "Written by the TIRL team.", false},
        {"Label4", about->Label4, 16, 96, "Support:", false},
        {"Label5", about->Label5, 64, 96, "support@example.org", true},
        {"Label3", about->Label3, 16, 112, "http://www.example.org", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.label->Caption(), r.caption);
        EXPECT_EQ(r.label->Left(), r.left);
        EXPECT_EQ(r.label->Top(), r.top);
        // Without a size of its own the label takes the size of its text.
        EXPECT_TRUE(r.label->AutoSize());
        EXPECT_TRUE(r.label->Transparent());
        EXPECT_EQ(r.label->Font().Name, "MS Sans Serif");
        EXPECT_EQ(r.label->Font().Height, 11);
        EXPECT_EQ(r.label->Font().Color, r.link ? clBlue : clBlack);
        EXPECT_EQ(r.label->Font().Style, r.link ? unsigned(fsUnderline) : 0u);
        EXPECT_EQ(r.label->Widget()->cursor().shape(), r.link ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // Only link labels carry a click handler, so this also checks that the plain labels do
        // nothing when clicked.
        EXPECT_EQ(bool(r.label->OnClick), r.link);
    }
    // The support label sits right of "Support:" without touching it.
    EXPECT_LT(about->Label4->Left() + about->Label4->Width(), about->Label5->Left());

    TSeSkinButton* ok = about->SeSkinButton1;
    EXPECT_EQ(ok->BoundsRect(), Bounds(376, 136, 75, 25));
    EXPECT_EQ(ok->Caption(), "OK");
    EXPECT_EQ(ok->Kind(), bkOK);
    EXPECT_EQ(ok->Glyph().Checksum(), TSeSkinButton::StockGlyph(bkOK).Checksum());
    EXPECT_EQ(ok->ModalResult, mrOk);
    EXPECT_TRUE(ok->Default());
    EXPECT_EQ(about->DefaultButton, ok);

    // Gathers every child of the client area that accepts focus; the list must be exactly the OK
    // button.
    std::vector<QWidget*> focusable;
    for (QWidget* w : about->ClientWidget()->findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus)
            focusable.push_back(w);
    EXPECT_EQ(focusable, std::vector<QWidget*>{ok->Widget()}) << "only OK takes the focus";
}

TEST_F(AboutTest, BothLinksHandTheirAddressToTheShellAndTheBoxStaysOpen)
{
    RecordingOpener opener;
    // The pushed handler stands in for the modal loop while the box is shown, and what it returns
    // becomes the modal result.
    ModalSeam::Push([&](ModalRequest& r) {
        TfrmAbout* about = AboutOf(r);
        if (!about)
            return int(mrCancel);
        EXPECT_EQ(r.caption, "About");
        EXPECT_EQ(r.owner, "TIRL");
        EXPECT_EQ(about->Owner(), frmTirl);
        EXPECT_EQ(frmAbout, about);

        UserClick(about->Label3);
        // The opener runs as a separate process, so the test waits for its line. Each click adds
        // exactly one line.
        EXPECT_EQ(opener.WaitForLines(1), Opened({"http://www.example.org"}));
        EXPECT_TRUE(StillOpen(about));

        UserClick(about->Label5);
        // The support address is handed over with a mailto: prefix, and the web address unchanged.
        EXPECT_EQ(opener.WaitForLines(2), Opened({"http://www.example.org", "mailto:support@example.org"}));
        EXPECT_TRUE(StillOpen(about));

        UserClick(about->SeSkinButton1);
        return about->ModalResult();
    });
    EXPECT_TRUE(ChooseFromOptions(frmTirl->CustomItem4));
    // The global form pointer is cleared once the box has closed.
    EXPECT_EQ(frmAbout, nullptr);
    ASSERT_EQ(ModalSeam::Seen().size(), 1u) << "only the about box is shown";
    EXPECT_EQ(ModalSeam::Seen()[0].kind, ModalKind::Form);
    // Waiting for the sentinel catches any extra open that the two clicks might have started late.
    EXPECT_EQ(opener.LinesAfterSentinel(),
              Opened({"http://www.example.org", "mailto:support@example.org", "sentinel"}));
}

TEST_F(AboutTest, ADoubleClickOnALinkOpensItOnce)
{
    // The mouse events as the desktop delivers them: a double click is one click.
    enum Step
    {
        Press,
        Release,
        DblClick,
        ReleaseOutside
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        int opens;
    } cases[] = {
        {"one click", {Press, Release}, 1},
        {"double click", {Press, Release, Press, DblClick, Release}, 1},
        {"double click without a second press", {Press, Release, DblClick, Release}, 1},
        {"two single clicks", {Press, Release, Press, Release}, 2},
        {"released outside", {Press, ReleaseOutside}, 0},
    };
    RecordingOpener opener;
    ModalSeam::Push([&](ModalRequest& r) {
        TfrmAbout* about = AboutOf(r);
        if (!about)
            return int(mrCancel);
        // Counted at the handler: the openers run on their own and may finish in any order.
        int opens = 0;
        // Wraps the original handler, so opens counts calls as they happen while the real opener
        // still runs.
        auto open = about->Label3->OnClick;
        about->Label3->OnClick = [&](TObject* Sender) {
            ++opens;
            open(Sender);
        };
        QWidget* link = about->Label3->Widget();
        for (const auto& c : cases) {
            opens = 0;
            for (Step step : c.steps) {
                // (3, 3) lies inside the label's widget and (-5, -5) outside it, so that release
                // ends no click.
                const QPointF at = step == ReleaseOutside ? QPointF(-5, -5) : QPointF(3, 3);
                const QEvent::Type type = step == Press      ? QEvent::MouseButtonPress
                                          : step == DblClick ? QEvent::MouseButtonDblClick
                                                             : QEvent::MouseButtonRelease;
                // A release reports no button held, while a press or a double click reports the
                // left button.
                const Qt::MouseButtons held =
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
                QMouseEvent e(type, at, link->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
                // sendEvent delivers at once, so opens is final when the step loop ends.
                QCoreApplication::sendEvent(link, &e);
            }
            EXPECT_EQ(opens, c.opens) << c.name;
        }
        size_t total = 0;
        for (const auto& c : cases)
            total += c.opens;
        // The cases add up to 1 + 1 + 1 + 2 + 0 = 5 lines, which also checks that each counted
        // call reached the script.
        EXPECT_EQ(opener.WaitForLines(total).size(), total) << "every counted click reached the opener";
        // Returns mrOk directly, without clicking OK, to end the modal request.
        return int(mrOk);
    });
    EXPECT_TRUE(ChooseFromOptions(frmTirl->CustomItem4));
}

TEST_F(AboutTest, TheBoxClosesByOkEnterOrItsCloseButtonOnly)
{
    struct Case
    {
        const char* how;
        std::function<void(TfrmAbout*)> act;
        TModalResult result; // mrNone: the box stays open
    } cases[] = {
        {"OK", [](TfrmAbout* a) { UserClick(a->SeSkinButton1); }, mrOk},
        {"Enter", [](TfrmAbout* a) { PressKey(a, Qt::Key_Return); }, mrOk},
        {"close button", [](TfrmAbout* a) { a->FrameWindow()->CloseButton()->click(); }, mrCancel},
        {"Esc", [](TfrmAbout* a) { PressKey(a, Qt::Key_Escape); }, mrNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        bool stayedOpen = false;
        ModalSeam::Push([&](ModalRequest& r) {
            TfrmAbout* about = AboutOf(r);
            if (!about)
                return int(mrCancel);
            c.act(about);
            stayedOpen = StillOpen(about);
            // Clicks OK to close a box that is still open, so ShowModal returns. That is why the
            // Esc case expects mrOk.
            if (stayedOpen)
                UserClick(about->SeSkinButton1);
            return about->ModalResult();
        });
        // Shows the box directly instead of through the menu, so only the closing action differs
        // between cases.
        std::unique_ptr<TfrmAbout> about(NewForm<TfrmAbout>(frmTirl));
        TModalResult result = about->ShowModal();
        EXPECT_EQ(stayedOpen, c.result == mrNone);
        EXPECT_EQ(result, c.result == mrNone ? mrOk : c.result);
    }
}

TEST_F(AboutTest, AFailingShellShowsNothing)
{
    // A command that cannot be started, so every shell open fails.
    tirl::win::SetShellOpenCommand("/nonexistent/tirl-opener");
    // Like ShellExecute, a return value of 32 or less means the open failed.
    EXPECT_LE(ShellExecuteA(nullptr, "open", "http://www.example.org", nullptr, nullptr, SW_SHOWNORMAL), 32);
    ModalSeam::Push([&](ModalRequest& r) {
        TfrmAbout* about = AboutOf(r);
        if (!about)
            return int(mrCancel);
        UserClick(about->Label3);
        UserClick(about->Label5);
        EXPECT_TRUE(StillOpen(about));
        UserClick(about->SeSkinButton1);
        return about->ModalResult();
    });
    EXPECT_TRUE(ChooseFromOptions(frmTirl->CustomItem4));
    // The three page operations are called directly, while the failing command is still set.
    frmTirl->CustomItem8Click(nullptr);
    frmTirl->CustomItem7Click(nullptr);
    frmTirl->CustomItem3Click(nullptr);
    tirl::win::SetShellOpenCommand("");
    // The about box is all that was shown: no message, no error box.
    EXPECT_EQ(ModalSeam::Seen().size(), 1u);
    // The main window is still shown after every failed open.
    EXPECT_TRUE(frmTirl->Visible());
}

TEST_F(AboutTest, ThePageOperationsOpenTheirPagesOnTheSiteHost)
{
    struct Case
    {
        const char* name;
        void (TfrmTirl::*operation)(TObject*);
        const char* address;
    } cases[] = {
        {"CustomItem8Click", &TfrmTirl::CustomItem8Click, "http://www.example.org/tirl/sound/"},
        {"CustomItem7Click", &TfrmTirl::CustomItem7Click, "http://www.example.org/tirl/pi/"},
        {"CustomItem3Click", &TfrmTirl::CustomItem3Click, "http://www.example.org/tirl/help/"},
    };
    RecordingOpener opener;
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (frmTirl->*c.operation)(nullptr);
        expected.push_back(std::string("1 ") + c.address);
        // Waits for the running total, so that each operation's line is checked in order, after
        // the lines before it.
        EXPECT_EQ(opener.WaitForLines(expected.size()), expected);
    }
    // None of the page operations shows a modal form.
    EXPECT_TRUE(ModalSeam::Seen().empty());
}

TEST_F(AboutTest, TheMenuEntriesWithoutAHandlerOpenNothingAndTurnGrey)
{
    struct Case
    {
        const char* caption;
        TMenuItem* item;
        TAction* action;
    } cases[] = {
        {"Get More Sound Effects", frmTirl->CustomItem8, frmTirl->actGetMSE},
        {"Get More Player Interface", frmTirl->CustomItem7, frmTirl->actGetPlayer},
        {"Help(&H)", frmTirl->CustomItem3, frmTirl->actHelp},
    };
    RecordingOpener opener;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.item->Action(), c.action);
        EXPECT_TRUE(EntryShown(c.caption).enabled);
        EXPECT_TRUE(ChooseFromOptions(c.item));
        // Choosing the entry runs an action with no handler, which disables the action and greys
        // the entry.
        EXPECT_FALSE(c.action->Enabled());
        EXPECT_FALSE(EntryShown(c.caption).enabled);
        // Greyed, it cannot be chosen again.
        EXPECT_FALSE(ChooseFromOptions(c.item));
        // Closes the menu that the refused choice left open, so the next case starts with it shut.
        frmTirl->ssMenu->CloseUp();
    }
    // Only the sentinel's line appears, so none of the greyed entries opened anything.
    EXPECT_EQ(opener.LinesAfterSentinel(), Opened({"sentinel"}));
    EXPECT_TRUE(ModalSeam::Seen().empty());
    // Only the entries without a handler turn grey; the others stay enabled.
    for (const char* other : {"About...(&A)", "Settings...(&S)", "Exit(&E)"})
        EXPECT_TRUE(EntryShown(other).enabled) << other;
}

// Rows of the image that hold a pixel for which `ink` holds, within `area`.
int InkRows(const QImage& img, const QRect& area, const std::function<bool(QColor)>& ink)
{
    // Each row counts once: the break leaves the row at its first ink pixel.
    int rows = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (ink(img.pixelColor(x, y))) {
                ++rows;
                break;
            }
    return rows;
}

// The longest horizontal run of `ink` pixels within `area`.
int LongestRun(const QImage& img, const QRect& area, const std::function<bool(QColor)>& ink)
{
    int best = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int run = 0;
        for (int x = area.left(); x <= area.right(); ++x) {
            // A pixel without ink resets the run, so ink, ink, blank, ink gives a best of 2.
            run = ink(img.pixelColor(x, y)) ? run + 1 : 0;
            best = std::max(best, run);
        }
    }
    return best;
}

bool Dark(QColor c)
{
    // QColor lightness runs from 0 to 255.
    return c.lightness() < 110;
}
bool Blue(QColor c)
{
    return c.blue() > 150 && c.red() < 110 && c.green() < 110;
}

// Disabled while the skin's catch-all font and colour rule overrides what a control sets for
// itself: the title then draws at 11 pixels, the links black and the window grey.
TEST_F(AboutTest, TheBoxLooksRight)
{
    QImage shot;
    std::map<std::string, QRect> at;
    ModalSeam::Push([&](ModalRequest& r) {
        TfrmAbout* about = AboutOf(r);
        if (!about)
            return int(mrCancel);
        // Handles pending events so the frame is laid out and painted before it is grabbed.
        QCoreApplication::processEvents();
        QWidget* frame = about->FrameWindow();
        shot = frame->grab().toImage();
        // Maps a control's top-left corner into frame coordinates, so each rectangle indexes the
        // shot directly.
        auto place = [&](TControl* c) {
            return QRect(c->Widget()->mapTo(frame, QPoint(0, 0)), c->Widget()->size());
        };
        at["title"] = place(about->SeSkinLabel1);
        for (TLabel* l : {about->Label1, about->Label2, about->Label4, about->Label5, about->Label3})
            EXPECT_EQ(l->Width(), l->TextWidth()) << l->Name << " is not as wide as its text";
        at["Label1"] = place(about->Label1);
        at["Label5"] = place(about->Label5);
        at["Label3"] = place(about->Label3);
        at["client"] =
            QRect(about->ClientWidget()->mapTo(frame, QPoint(0, 0)), about->ClientWidget()->size());
        UserClick(about->SeSkinButton1);
        return about->ModalResult();
    });
    // Opens the box through the action handler instead of the menu.
    frmTirl->actAboutExecute(nullptr);
    ASSERT_FALSE(shot.isNull());
    // When TIRL_ABOUT_PNG is set, saves the shot to that path so it can be inspected by eye.
    if (const char* path = std::getenv("TIRL_ABOUT_PNG"))
        shot.save(path);

    // 27-pixel capitals stand far taller than the 11-pixel window font.
    EXPECT_GE(InkRows(shot, at["title"], Dark), 17) << "the title is not drawn big";
    // The body text stays within 11-pixel-font height and has no blue in it.
    EXPECT_LE(InkRows(shot, at["Label1"], Dark), 12);
    EXPECT_EQ(InkRows(shot, at["Label1"], Blue), 0);
    for (const char* link : {"Label5", "Label3"}) {
        SCOPED_TRACE(link);
        const QRect& r = at[link];
        // More than five blue rows shows the link's text colour and not just its underline.
        EXPECT_GT(InkRows(shot, r, Blue), 5) << "the link is not blue";
        // The underline runs under nearly the whole text.
        EXPECT_GE(LongestRun(shot, r, Blue), r.width() * 8 / 10) << "the link is not underlined";
    }
    // The background is white where no control stands.
    const QRect& client = at["client"];
    // Samples 4 pixels in from the client area's bottom-left corner.
    EXPECT_EQ(shot.pixelColor(client.left() + 4, client.bottom() - 4), QColor(Qt::white));
}

} // namespace
