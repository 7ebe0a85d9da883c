/*
 * Tests the skinned and plain controls one behaviour at a time, each placed on a form or created
 * alone with no parent. The local fixture pumps posted events in TearDown and adds two helpers:
 * MouseClick sends a left press and release at a point, and HasColour scans a grabbed image for an
 * exact RGB match. Many checks read pictures, taking a widget's grab() pixel by pixel for fills,
 * lines and caption text. Error boxes and modal requests are answered by handlers pushed onto
 * ModalSeam, which receive the request and return the answer in place of a user.
 */
#include "skin/skinctrls.h"
#include "skin/skinengine.h"
#include "vcl/forms.h"
#include "vcl/modal.h"
#include "vcl/stdctrls.h"
#include "vclfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QToolButton>
#include <QToolTip>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using tirl::vcl::ModalKind;
using tirl::vcl::ModalRequest;
using tirl::vcl::ModalSeam;

namespace {

class ControlsTest : public tirl::test::VclTest
{
protected:
    void TearDown() override
    {
        QCoreApplication::processEvents(); // nothing posted by one test runs in the next
        VclTest::TearDown();
    }

    // The global position comes from mapToGlobal. The press carries LeftButton among the held
    // buttons and the release carries NoButton, as a real release would, and sendEvent delivers
    // both before it returns.
    static void MouseClick(QWidget* w, QPointF at)
    {
        const QPointF global = w->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    }

    // Only rgb() is compared, whose alpha is always opaque, so the image's alpha is ignored. The
    // scan stops at the first match and returns false for an empty image.
    static bool HasColour(const QImage& img, QColor c)
    {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y).rgb() == c.rgb())
                    return true;
        return false;
    }
};

TEST_F(ControlsTest, TheProgressBarLetsWaitingMessagesRunOnlyWhenItsShownValueChanges)
{
    TSeSkinProgressBar bar(nullptr);
    EXPECT_EQ(bar.Min(), 0);
    EXPECT_EQ(bar.Max(), 100);
    EXPECT_EQ(bar.Position(), 0);

    struct Case
    {
        const char* name;
        int set;
        int shown;
        bool messagesRun;
    };
    // Positions are clamped to 0..100, and waiting messages run only when the shown value changes.
    // For example, -20 after 10 shows 0 and runs them, -30 then still shows 0 and runs nothing,
    // and 100 after a clamped 100 runs nothing.
    const std::vector<Case> cases = {
        {"unchanged at the start", 0, 0, false},
        {"first step", 5, 5, true},
        {"the same value again", 5, 5, false},
        {"next step", 10, 10, true},
        {"below the range", -20, 0, true},
        {"below the range again", -30, 0, false},
        {"above the range", 150, 100, true},
        {"above the range again", 200, 100, false},
        {"the maximum while shown", 100, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool ran = false;
        // A queued call stands for a waiting message; ran is true right after SetPosition only if
        // SetPosition itself processed pending events.
        QMetaObject::invokeMethod(
            qApp, [&ran] { ran = true; }, Qt::QueuedConnection);
        bar.SetPosition(c.set);
        EXPECT_EQ(bar.Position(), c.shown);
        EXPECT_EQ(ran, c.messagesRun);
        // Draining the queue here runs this round's queued call before ran, a loop-local captured
        // by reference, goes out of scope, so no call is left over for the next case.
        QCoreApplication::processEvents();
        EXPECT_TRUE(ran);
    }
}

TEST_F(ControlsTest, TheProgressBarRepaintsAtOnce)
{
    TForm form(nullptr);
    form.SetClientSize(455, 76);
    TSeSkinProgressBar bar(&form);
    bar.SetParent(&form);
    bar.SetBounds(16, 48, 425, 16);
    form.Show();
    QCoreApplication::processEvents();
    // The bar's fill is its palette's Highlight colour; before any step none of it appears in the
    // grab.
    const QColor fill = bar.Widget()->palette().color(QPalette::Highlight);
    EXPECT_FALSE(HasColour(bar.Widget()->grab().toImage(), fill));
    // There is no event pumping after SetPosition(50), so the grab shows the new fill at once. On
    // the 425-wide bar, x 100 lies in the filled half and x 400 in the empty half.
    bar.SetPosition(50);
    QImage img = bar.Widget()->grab().toImage();
    EXPECT_EQ(img.pixelColor(100, 8).rgb(), fill.rgb());
    EXPECT_NE(img.pixelColor(400, 8).rgb(), fill.rgb());
}

TEST_F(ControlsTest, ThePanelInsetsItsChildrenByBevelBorderAndTitleStrip)
{
    TForm form(nullptr);
    form.SetClientSize(848, 561);
    TSeSkinPanel* panel = new TSeSkinPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(0, 0, 848, 519);
    panel->SetCaption("Quarn");
    panel->SetBevelWidth(1);
    panel->SetBorderWidth(3);
    TSeSkinGroupBox* left = new TSeSkinGroupBox(&form);
    left->SetParent(panel);
    left->SetBounds(0, 0, 490, 10);
    left->SetAlign(alLeft);
    TSeSkinGroupBox* rest = new TSeSkinGroupBox(&form);
    rest->SetParent(panel);
    rest->SetAlign(alClient);

    // Bevel 1 plus border 3 insets each side by 4, and the title strip adds 20 more at the top, so
    // 848x519 gives a client rect of (4,24)-(844,515).
    EXPECT_EQ(panel->AdjustedClientRect(), (TRect{4, 24, 844, 515}));
    // The alLeft box keeps its width of 490 and takes the full client height, 515-24=491; alClient
    // gets the rest, from x 494 to 844, a width of 350.
    EXPECT_EQ(left->BoundsRect(), Bounds(4, 24, 490, 491));
    EXPECT_EQ(rest->BoundsRect(), Bounds(494, 24, 350, 491));
    EXPECT_EQ(panel->Widget()->findChild<QLabel*>("skinPanelTitle")->text().toStdString(), "Quarn");

    // The strip stays while the caption is empty; only ShowCaption takes it away.
    panel->SetCaption("");
    EXPECT_EQ(left->BoundsRect(), Bounds(4, 24, 490, 491));
    panel->SetShowCaption(false);
    // Without the strip, the top inset is 4 and the height grows to 519-8=511.
    EXPECT_EQ(left->BoundsRect(), Bounds(4, 4, 490, 511));
    // A negative border is clamped to 0, leaving only the 1-pixel bevel: the box starts at (1, 1)
    // and is 519-2=517 high.
    panel->SetBorderWidth(-2);
    EXPECT_EQ(panel->BorderWidth(), 0);
    EXPECT_EQ(left->BoundsRect(), Bounds(1, 1, 490, 517));
}

TEST_F(ControlsTest, TheSettingsPanelStacksItsGroupsBelowTheStrip)
{
    TForm form(nullptr);
    form.SetClientSize(318, 309);
    TSeSkinPanel* panel = new TSeSkinPanel(&form);
    panel->SetParent(&form);
    panel->SetAlign(alClient);
    panel->SetBorderWidth(3);
    std::vector<TSeSkinGroupBox*> groups;
    // The stored bounds, as the form data gives them before alignment.
    for (TRect r : {Bounds(4, 24, 100, 57), Bounds(4, 81, 100, 80), Bounds(4, 161, 100, 56)}) {
        auto* g = new TSeSkinGroupBox(&form);
        g->SetParent(panel);
        g->SetBounds(r.Left, r.Top, r.Width(), r.Height());
        g->SetAlign(alTop);
        groups.push_back(g);
    }
    groups[0]->SetCaption("Player Interface");
    EXPECT_EQ(groups[0]->BoundsRect(), Bounds(4, 24, 310, 57));
    EXPECT_EQ(groups[1]->BoundsRect(), Bounds(4, 81, 310, 80));
    EXPECT_EQ(groups[2]->BoundsRect(), Bounds(4, 161, 310, 56));
}

TEST_F(ControlsTest, TheGroupBoxGivesAlignedChildrenItsWholeArea)
{
    // The group box gives an alBottom child its full 350 width and the bottom 67 pixels,
    // 491-67=424, so neither the frame nor a caption insets aligned children.
    TSeSkinGroupBox box(nullptr);
    box.SetBounds(494, 24, 350, 491);
    TPanel* bottom = new TPanel(&box);
    bottom->SetParent(&box);
    bottom->SetBounds(0, 0, 10, 67);
    bottom->SetAlign(alBottom);
    EXPECT_EQ(bottom->BoundsRect(), Bounds(0, 424, 350, 67));
    box.SetCaption("Other");
    EXPECT_TRUE(box.Widget()->property("hasCaption").toBool());
    EXPECT_EQ(box.Caption(), "Other");
    // CaptionMargin is 12 when nothing sets it, and a non-empty caption sets the hasCaption
    // property for the style sheet.
    EXPECT_EQ(box.CaptionMargin, 12);
}

TEST_F(ControlsTest, ThePlainPanelInsetsByBorderAndBevels)
{
    TPanel panel(nullptr);
    panel.SetBounds(0, 0, 100, 50);
    // By default the plain panel insets 1 on each side; a border of 2 and a lowered inner bevel
    // bring this to 4; with no bevels and no border it is 0.
    EXPECT_EQ(panel.AdjustedClientRect(), (TRect{1, 1, 99, 49}));
    panel.SetBorderWidth(2);
    panel.SetBevelInner(bvLowered);
    EXPECT_EQ(panel.AdjustedClientRect(), (TRect{4, 4, 96, 46}));
    panel.SetBevelOuter(bvNone);
    panel.SetBevelInner(bvNone);
    panel.SetBorderWidth(0);
    EXPECT_EQ(panel.AdjustedClientRect(), (TRect{0, 0, 100, 50}));
}

TEST_F(ControlsTest, EditsKeepWideTextExactly)
{
    // These texts test the round trip: empty, backslashes, letters outside ASCII, non-Latin
    // script, a character beyond U+FFFF that needs a surrogate pair in UTF-16, and spaces only.
    const std::vector<WideString> texts = {
        u"",
        u"plug-in\\default.tlx",
        u"Z:\\home\\u\\Kl\u00e4nge\\\u00fcberall.wav",
        u"\u65e5\u672c\u8a9e \u30b5\u30a6\u30f3\u30c9",
        u"\U0001F3B5 notes",
        u"   ",
    };
    TSeSkinEdit edit(nullptr);
    TSeSkinEditButton picker(nullptr);
    for (const WideString& t : texts) {
        SCOPED_TRACE(FromWide(t));
        edit.SetText(t);
        EXPECT_EQ(edit.Text(), t);
        picker.SetText(t);
        EXPECT_EQ(picker.Text(), t);
    }
    // What the user types comes back as wide text too.
    edit.Widget()->findChild<QLineEdit*>()->setText(QString::fromUtf8("caf\u00e9"));
    EXPECT_EQ(edit.Text(), u"caf\u00e9");
    EXPECT_EQ(edit.SkinObject(), "Edit");
    EXPECT_EQ(picker.SkinObject(), "Edit");
}

TEST_F(ControlsTest, TheSideButtonSitsAtTheRightEndAndRunsItsEvent)
{
    TForm form(nullptr);
    form.SetClientSize(366, 175);
    auto* picker = new TSeSkinEditButton(&form);
    picker->SetParent(&form);
    picker->SetBounds(16, 104, 337, 23);
    form.Show();
    QCoreApplication::processEvents();

    auto* button = picker->Widget()->findChild<QToolButton*>();
    ASSERT_NE(button, nullptr);
    // The side button takes the right 21 pixels of the 337x23 picker, from x 316, and the line
    // edit takes the 316 to its left; with NoFocus, clicking the button leaves focus where it was.
    EXPECT_EQ(button->geometry(), QRect(337 - 21, 0, 21, 23));
    EXPECT_TRUE(button->text().isEmpty());
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(picker->Widget()->findChild<QLineEdit*>()->geometry(), QRect(0, 0, 337 - 21, 23));

    int clicks = 0;
    picker->OnButtonClick = [&](TObject* sender) {
        EXPECT_EQ(sender, picker);
        ++clicks;
    };
    // The point (10, 11) lies inside the 21x23 button. The mouse click and code's ButtonClick both
    // raise OnButtonClick with the picker as sender.
    MouseClick(button, QPointF(10, 11));
    EXPECT_EQ(clicks, 1);
    picker->ButtonClick();
    EXPECT_EQ(clicks, 2);

    // The user's click shows an error; code's call passes it on.
    picker->OnButtonClick = [](TObject*) { throw Exception("no dialog"); };
    std::string shown;
    // The handler stands in for the error box: it checks the request kind, records the text, whose
    // message gains a full stop, and returns 1.
    ModalSeam::Push([&](ModalRequest& r) {
        EXPECT_EQ(r.kind, ModalKind::ErrorBox);
        shown = r.text;
        return 1;
    });
    button->click();
    EXPECT_EQ(shown, "no dialog.");
    EXPECT_THROW(picker->ButtonClick(), Exception);
}

TEST_F(ControlsTest, ACheckBoxSetByCodeRaisesNothing)
{
    TForm form(nullptr);
    auto* box = new TSeSkinCheckBox(&form);
    box->SetParent(&form);
    box->SetBounds(24, 24, 177, 20);
    box->SetCaption("Run on Windows startup");
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    EXPECT_FALSE(box->Checked());
    // Changes from code, including a repeated false, leave clicks at 0; only QCheckBox::click
    // below counts.
    box->SetChecked(true);
    EXPECT_TRUE(box->Checked());
    box->SetChecked(false);
    box->SetChecked(false);
    EXPECT_FALSE(box->Checked());
    EXPECT_EQ(clicks, 0);

    // The user's toggle does raise it.
    form.Show();
    auto* w = static_cast<QCheckBox*>(box->Widget());
    EXPECT_EQ(w->text().toStdString(), "Run on Windows startup");
    w->click();
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(box->SkinObject(), "CheckBox");
}

TEST_F(ControlsTest, LabelsSizeThemselvesAndTakeTheLinkStyle)
{
    TForm form(nullptr);
    form.SetClientSize(454, 166);
    auto* link = new TLabel(&form);
    link->SetParent(&form);
    link->SetLeft(16);
    link->SetTop(112);
    // Font() is copied, changed and set back; the widget then has an underlined font and pure blue
    // window text, and crHandPoint maps to Qt's pointing hand.
    TFont f = link->Font();
    f.Color = clBlue;
    f.Style = fsUnderline;
    link->SetFont(f);
    link->SetCursor(crHandPoint);
    link->SetTransparent(true);
    link->SetCaption("http://www.example.com/");
    // With auto size on, the label's size is the text's size, so the shorter caption below makes
    // it narrower. After SetAutoSize(false), the set bounds survive a caption change.
    EXPECT_EQ(link->Left(), 16);
    EXPECT_EQ(link->Width(), link->TextWidth());
    EXPECT_GT(link->Width(), 50);
    EXPECT_EQ(link->Height(), link->TextHeight());
    QWidget* w = link->Widget();
    EXPECT_TRUE(w->font().underline());
    EXPECT_EQ(w->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(w->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(link->Transparent());
    EXPECT_FALSE(w->autoFillBackground());

    const int wide = link->Width();
    link->SetCaption("Support:");
    EXPECT_LT(link->Width(), wide);
    link->SetAutoSize(false);
    link->SetBounds(16, 8, 411, 32);
    link->SetCaption("TIRL (Quarn) v1.0");
    EXPECT_EQ(link->BoundsRect(), Bounds(16, 8, 411, 32));

    // A user's click runs OnClick through the dispatch.
    form.Show();
    int clicks = 0;
    link->OnClick = [&](TObject*) { ++clicks; };
    // (3, 3) lies inside the label's text; the click reaches OnClick through the same dispatch
    // that turns a throw into an error box.
    MouseClick(w, QPointF(3, 3));
    EXPECT_EQ(clicks, 1);
    link->OnClick = [](TObject*) { throw Exception("no shell"); };
    std::string shown;
    // This handler answers the error box raised when the throwing OnClick is clicked; the message
    // gains a full stop.
    ModalSeam::Push([&](ModalRequest& r) {
        shown = r.text;
        return 1;
    });
    MouseClick(w, QPointF(3, 3));
    EXPECT_EQ(shown, "no shell.");

    TSeSkinLabel skinned(nullptr);
    EXPECT_EQ(skinned.SkinObject(), "Label");
    // The skinned label is transparent without any SetTransparent call.
    EXPECT_TRUE(skinned.Transparent());
}

TEST_F(ControlsTest, AHiddenPictureHolderDrawsNothing)
{
    TForm form(nullptr);
    form.SetClientSize(200, 200);
    TPanel* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(0, 0, 200, 200);
    TImage* holder = new TImage(&form);
    holder->SetParent(panel);
    // The holder sits at (72, 92), 33x33, well inside the 200x200 panel, so any red from it would
    // show in the panel's grab.
    holder->SetBounds(72, 192 - 100, 33, 33);
    TBitmap red(16, 16);
    red.Canvas()->Brush.Color = clRed;
    red.Canvas()->FillRect(Bounds(0, 0, 16, 16));
    holder->SetBitmap(red);
    holder->Hide();
    form.Show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(HasColour(panel->Widget()->grab().toImage(), Qt::red));
    // No event pumping follows Show, so the grab already paints the holder once it is visible.
    holder->Show();
    EXPECT_TRUE(HasColour(panel->Widget()->grab().toImage(), Qt::red));
}

TEST_F(ControlsTest, TheBevelIsAHorizontalLine)
{
    TForm form(nullptr);
    form.SetClientSize(454, 166);
    form.SetColor(clWhite);
    TBevel* bevel = new TBevel(&form);
    bevel->SetParent(&form);
    bevel->SetBounds(16, 48, 425, 2);
    form.Show();
    // The grab covers only the 2-pixel bevel: at x 200, row 0 is mid grey and row 1 is white, on a
    // white form.
    QImage img = bevel->Widget()->grab().toImage();
    EXPECT_EQ(img.pixelColor(200, 0), QColor(128, 128, 128));
    EXPECT_EQ(img.pixelColor(200, 1), QColor(255, 255, 255));
}

TEST_F(ControlsTest, EverySkinnedControlNamesItsKindsSkinObject)
{
    struct Case
    {
        const char* kind;
        std::unique_ptr<TControl> control;
    };
    std::vector<Case> cases;
    cases.push_back({"Panel", std::make_unique<TSeSkinPanel>(nullptr)});
    cases.push_back({"GroupBox", std::make_unique<TSeSkinGroupBox>(nullptr)});
    cases.push_back({"Label", std::make_unique<TSeSkinLabel>(nullptr)});
    cases.push_back({"CheckBox", std::make_unique<TSeSkinCheckBox>(nullptr)});
    cases.push_back({"Edit", std::make_unique<TSeSkinEdit>(nullptr)});
    cases.push_back({"Edit", std::make_unique<TSeSkinEditButton>(nullptr)});
    cases.push_back({"Button", std::make_unique<TSeSkinButton>(nullptr)});
    cases.push_back({"TrackBar", std::make_unique<TSeSkinTrackBar>(nullptr)});
    cases.push_back({"ProgressBar", std::make_unique<TSeSkinProgressBar>(nullptr)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Both the method and the widget's skinObject property must give the kind, since style
        // sheets select on that property; both edit kinds share Edit.
        EXPECT_EQ(c.control->SkinObject(), c.kind);
        EXPECT_EQ(c.control->Widget()->property("skinObject").toString().toStdString(), c.kind);
    }
    TSeSkinHint hint(nullptr);
    // The hint has SkinObject as a field, and no widget is checked for it.
    EXPECT_EQ(hint.SkinObject, "Hint");
}

TEST_F(ControlsTest, TheSkinEngineSetsItsSheetOnTheFormsFrame)
{
    TSeSkinEngine engine(nullptr);
    engine.SkinName = "Main";
    engine.SkinVersion = "1.0";
    // A fresh engine reports the default sheet, and that sheet selects buttons by their skinObject
    // property.
    EXPECT_EQ(engine.StyleSheet(), TSeSkinEngine::DefaultStyleSheet());
    EXPECT_NE(engine.StyleSheet().find("skinObject=\"Button\""), std::string::npos);

    TForm form(nullptr);
    engine.Apply(&form);
    EXPECT_EQ(form.Widget()->styleSheet().toStdString(), TSeSkinEngine::DefaultStyleSheet());

    const String sheet = "QWidget[skinObject=\"Button\"] { color: rgb(1, 2, 3); }";
    engine.SetStyleSheet(sheet);
    auto* button = new TSeSkinButton(&form);
    button->SetParent(&form);
    // Apply is called again after SetStyleSheet and after the button is added, and the form's
    // sheet then equals the new one.
    engine.Apply(&form);
    EXPECT_EQ(form.Widget()->styleSheet().toStdString(), sheet);
    // ensurePolished applies the form's sheet to the button now, so its ButtonText reads rgb(1, 2,
    // 3) with no event loop.
    button->Widget()->ensurePolished();
    EXPECT_EQ(button->Widget()->palette().color(QPalette::ButtonText), QColor(1, 2, 3));

    engine.Apply(nullptr); // ignored
    // An empty sheet is not kept; StyleSheet falls back to the default.
    engine.SetStyleSheet("");
    EXPECT_EQ(engine.StyleSheet(), TSeSkinEngine::DefaultStyleSheet());
}

TEST_F(ControlsTest, AnActiveHintGivesTooltipsTheSkinsLook)
{
    const QColor plain = QToolTip::palette().color(QPalette::ToolTipBase);
    {
        TSeSkinHint hint(nullptr);
        EXPECT_FALSE(hint.Active());
        // SetActive changes the application-wide tooltip palette, and SetActive(false) restores
        // the one in force before.
        hint.SetActive(true);
        EXPECT_TRUE(hint.Active());
        EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), QColor(0xff, 0xff, 0xe1));
        hint.SetActive(false);
        EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), plain);
        // The hint is left active as the scope ends, so the check below shows that destroying it
        // restores the plain palette.
        hint.SetActive(true);
    }
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), plain)
        << "a hint that goes takes its look along";
}

} // namespace

namespace {

// The group box's caption sits in its frame's top edge, CaptionMargin pixels from the left,
// and the edge is broken behind it; a box without a caption has its edge at the top.
TEST_F(ControlsTest, GroupBoxCaptionSitsInTheTopEdgeAtItsMargin)
{
    struct Case
    {
        const char* caption;
        int margin;
    } cases[] = {{"Startup", 12}, {"Player Interface", 40}, {"", 12}};
    for (const Case& c : cases) {
        TForm form(nullptr);
        // The client is painted white and the group box frame pure red, 1 pixel wide, with black
        // text, so frame and caption can be told apart by colour.
        form.Widget()->setStyleSheet(
            "QWidget#skinClient { background: white; }"
            "QWidget[skinObject=\"GroupBox\"] { border: 1px solid #ff0000; color: black; }");
        auto* box = new TSeSkinGroupBox(&form);
        box->SetParent(&form);
        box->SetBounds(0, 0, 200, 60);
        box->CaptionMargin = c.margin;
        box->SetCaption(c.caption);
        const QImage img = box->Widget()->grab().toImage();
        const QFontMetrics fm(box->Widget()->font());
        // With a caption, the top edge runs through half the font height: a font 16 pixels high
        // puts it on row 8. Without a caption it is row 0.
        const int edge = *c.caption ? fm.height() / 2 : 0;
        const int captionWidth = fm.horizontalAdvance(c.caption);
        auto red = [&](int x, int y) {
            const QColor px = img.pixelColor(x, y);
            return px.red() > 200 && px.green() < 80 && px.blue() < 80;
        };
        auto dark = [&](int x, int y) { return img.pixelColor(x, y).lightness() < 128; };

        // x 4 and x 195 lie on the edge on either side of each caption tried, and the rows above
        // the edge at x 4 must hold no red.
        EXPECT_TRUE(red(4, edge)) << c.caption << ": the top edge left of the caption";
        EXPECT_TRUE(red(195, edge)) << c.caption << ": the top edge right of the caption";
        for (int y = 0; y < edge; ++y)
            EXPECT_FALSE(red(4, y)) << c.caption << ": nothing of the frame above its edge, row " << y;
        if (!*c.caption)
            continue;
        // Counts dark pixels in the text rows: none may lie left of the margin, and more than 20
        // inside shows the caption was drawn.
        int darkLeft = 0, darkInside = 0, brokenEdge = 0;
        for (int y = 0; y < fm.height(); ++y)
            for (int x = 0; x < 200; ++x) {
                if (dark(x, y))
                    (x < c.margin ? darkLeft : darkInside)++;
            }
        // The check starts 4 pixels past the margin and runs to margin plus caption width, so with
        // margin 12 and width 50 it covers x 16 to 61, 46 pixels, and all must be non-red.
        for (int x = c.margin + 4; x < c.margin + captionWidth; ++x)
            brokenEdge += !red(x, edge);
        EXPECT_EQ(darkLeft, 0) << c.caption << ": no text before the margin";
        EXPECT_GT(darkInside, 20) << c.caption << ": the caption is drawn";
        EXPECT_EQ(brokenEdge, captionWidth - 4) << c.caption << ": the edge is broken behind the caption";
    }
}

} // namespace
