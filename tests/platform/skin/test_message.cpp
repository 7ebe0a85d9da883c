/*
 * Tests the skinned message box two ways. SkinMessageTest answers through ModalSeam: each test
 * pushes a handler that sees the request's kind, caption, text and owner and returns the answer,
 * and the seam keeps each request it saw. RealMessageTest uninstalls the seam so the real modal
 * box runs; since each call blocks until the box closes, WhenShown arms a timer before the call
 * that waits for the box, inspects it and clicks or closes it. Its helpers find buttons, the
 * client area and icons by type and object name.
 */
#include "skin/skinengine.h"
#include "skin/skinmessage.h"
#include "vclfixture.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>

using tirl::vcl::ModalKind;
using tirl::vcl::ModalRequest;
using tirl::vcl::ModalSeam;

namespace {

class SkinMessageTest : public tirl::test::VclTest
{
public:
    TComponent owner{nullptr};
    TSeSkinMessage* msg = new TSeSkinMessage(&owner);
};

TEST_F(SkinMessageTest, MessagesGoThroughTheSeam)
{
    // ask makes one call; kind, caption and text are what the seam must receive, answer is what
    // the handler returns and expected is what the call must give back.
    struct Case
    {
        const char* name;
        std::function<int()> ask;
        ModalKind kind;
        const char* caption;
        const char* text;
        int answer;
        int expected; // -1: nothing is returned
    };
    SkinMessageTest* t = this;
    const Case cases[] = {
        {"plain message",
         [t] {
             t->msg->ShowMessage("Please input the group caption.");
             // ShowMessage gives back nothing, so -1 skips the result check.
             return -1;
         },
         ModalKind::Message, "TIRL", "Please input the group caption.", mrOk, -1},
        {"confirm: Yes",
         [t] {
             return t->msg->MessageDlg("Are you sure to remove this group?", mtConfirmation, mbYes | mbNo);
         },
         ModalKind::Confirm, "Confirm", "Are you sure to remove this group?", mrYes, mrYes},
        {"confirm: No",
         [t] {
             return t->msg->MessageDlg("Are you sure to remove this sound?", mtConfirmation, mbYes | mbNo);
         },
         ModalKind::Confirm, "Confirm", "Are you sure to remove this sound?", mrNo, mrNo},
        {"confirm: closed by the frame",
         [t] {
             // mrCancel, the frame's answer, passes back unchanged as the result.
             return t->msg->MessageDlg("Are you sure to remove this sound?", mtConfirmation, mbYes | mbNo);
         },
         ModalKind::Confirm, "Confirm", "Are you sure to remove this sound?", mrCancel, mrCancel},
        {"warning", [t] { return t->msg->MessageDlg("Careful", mtWarning, mbOK); }, ModalKind::Message,
         "Warning", "Careful", mrOk, mrOk},
        {"custom", [t] { return t->msg->MessageDlg("Hello", mtCustom, mbOK); }, ModalKind::Message, "TIRL",
         "Hello", mrOk, mrOk},
    };
    for (const Case& c : cases) {
        // Clearing first makes Seen count only this case's request, and Pending at 0 shows the
        // pushed handler was used up.
        ModalSeam::ClearSeen();
        ModalSeam::Push([&c](ModalRequest& r) {
            EXPECT_EQ(r.kind, c.kind) << c.name;
            EXPECT_EQ(r.caption, c.caption) << c.name;
            EXPECT_EQ(r.text, c.text) << c.name;
            return c.answer;
        });
        const int result = c.ask();
        if (c.expected >= 0) {
            EXPECT_EQ(result, c.expected) << c.name;
        }
        EXPECT_EQ(ModalSeam::Seen().size(), 1u) << c.name;
        EXPECT_EQ(ModalSeam::Pending(), 0u) << c.name;
    }
}

// The request's owner is the caption of the form last recorded as focused.
TEST_F(SkinMessageTest, TheOwnerIsTheActiveForm)
{
    TForm dialog(nullptr);
    dialog.SetCaption("Sound");
    Application->FocusEntered(&dialog);
    ModalSeam::Push([](ModalRequest& r) {
        EXPECT_EQ(r.owner, "Sound");
        return mrOk;
    });
    msg->ShowMessage("Please specify the sound name and path.");
}

// With no handler pushed the seam reports the request through the installed callback, and the
// dialog answers mrCancel, as a frame close does.
TEST_F(SkinMessageTest, MissingAnswerIsReportedAndAnswersTheFrameClose)
{
    std::string unexpected;
    ModalSeam::Install([&](const std::string& what) { unexpected = what; });
    EXPECT_EQ(msg->MessageDlg("Are you sure to remove this group?", mtConfirmation, mbYes | mbNo), mrCancel);
    EXPECT_FALSE(unexpected.empty());
}

// The real box, worked by a timer with a time limit.
class RealMessageTest : public SkinMessageTest
{
protected:
    void SetUp() override
    {
        SkinMessageTest::SetUp();
        // Without the seam the messages reach the real box.
        ModalSeam::Uninstall();
    }
    // Must be called before the blocking call, since test code runs again only once the box
    // closes; the timer fires every 20 ms inside the box's own event loop, and the first tick that
    // finds a visible active modal widget stops it, schedules its deletion and runs work once,
    // while 250 empty ticks, about 5 seconds, stop it and fail the test.
    void WhenShown(std::function<void(QWidget*)> work)
    {
        auto* poll = new QTimer(qApp);
        auto ticks = std::make_shared<int>(0);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, work, ticks] {
            QWidget* box = QApplication::activeModalWidget();
            if (box && box->isVisible()) {
                poll->stop();
                poll->deleteLater();
                work(box);
                return;
            }
            if (++*ticks > 250) {
                poll->stop();
                poll->deleteLater();
                ADD_FAILURE() << "no message box was shown";
            }
        });
        poll->start(20);
    }
    static QStringList Buttons(QWidget* box)
    {
        QStringList out;
        for (auto* b : box->findChildren<QPushButton*>())
            out << b->text();
        return out;
    }
    static QPushButton* ButtonNamed(QWidget* box, const QString& text)
    {
        for (auto* b : box->findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    // The box's own area, below the frame's title bar.
    static QWidget* Client(QWidget* box) { return box->findChild<QWidget*>("skinClient"); }
    // Any label in the client area holding a pixmap counts as an icon.
    static bool HasIcon(QWidget* box)
    {
        for (auto* l : Client(box)->findChildren<QLabel*>())
            if (!l->pixmap().isNull())
                return true;
        return false;
    }
};

TEST_F(RealMessageTest, ConfirmationLooksRightAndAnswersYes)
{
    int marker = 0;
    // The marker's address is recorded as the focused window, so the test can see the record
    // change while the box is up and return afterwards.
    Application->FocusEntered(&marker);
    QString caption;
    QStringList buttons;
    bool icon = false, centred = false;
    const void* recordWhileShown = nullptr;
    WhenShown([&](QWidget* box) {
        caption = box->windowTitle();
        buttons = Buttons(box);
        icon = HasIcon(box);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect outer = box->frameGeometry();
        // Centred means the frame's centre lies within one pixel of the available area's centre on
        // both axes.
        centred = std::abs(outer.center().x() - area.center().x()) <= 1 &&
                  std::abs(outer.center().y() - area.center().y()) <= 1;
        recordWhileShown = Application->FocusRecord();
        // Clicking Yes ends the blocking call with mrYes.
        ButtonNamed(box, "&Yes")->click();
    });
    EXPECT_EQ(msg->MessageDlg("Are you sure to remove this group?", mtConfirmation, mbYes | mbNo), mrYes);
    EXPECT_EQ(caption, "Confirm");
    EXPECT_EQ(buttons, QStringList({"&Yes", "&No"}));
    EXPECT_TRUE(icon);
    EXPECT_TRUE(centred);
    EXPECT_NE(recordWhileShown, &marker) << "the box is the focused window while shown";
    EXPECT_EQ(Application->FocusRecord(), &marker) << "the record comes back";
}

TEST_F(RealMessageTest, EscAndTheFrameAnswerTwo)
{
    // Esc and a frame close both answer mrCancel, while No answers mrNo.
    WhenShown([](QWidget* box) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &esc);
    });
    EXPECT_EQ(msg->MessageDlg("Are you sure to remove this sound?", mtConfirmation, mbYes | mbNo), mrCancel);

    WhenShown([](QWidget* box) { box->close(); });
    EXPECT_EQ(msg->MessageDlg("Are you sure to remove this sound?", mtConfirmation, mbYes | mbNo), mrCancel);

    WhenShown([](QWidget* box) { ButtonNamed(box, "&No")->click(); });
    EXPECT_EQ(msg->MessageDlg("Are you sure to remove this sound?", mtConfirmation, mbYes | mbNo), mrNo);
}

// The plain box shows "TIRL", one OK button and no icon, and its non-empty label keeps the text as
// given, "&" included.
TEST_F(RealMessageTest, PlainMessageHasTheTitleNoIconAndOk)
{
    QString caption, text;
    QStringList buttons;
    bool icon = true;
    WhenShown([&](QWidget* box) {
        caption = box->windowTitle();
        buttons = Buttons(box);
        icon = HasIcon(box);
        for (auto* l : Client(box)->findChildren<QLabel*>())
            if (!l->text().isEmpty())
                text = l->text();
        ButtonNamed(box, "OK")->click();
    });
    msg->ShowMessage("Cannot load plug-in player! Please re-install TIRL & retry.");
    EXPECT_EQ(caption, "TIRL");
    EXPECT_EQ(text, "Cannot load plug-in player! Please re-install TIRL & retry.");
    EXPECT_EQ(buttons, QStringList({"OK"}));
    EXPECT_FALSE(icon);
}

// Both kinds must be frameless, carry the engine's sheet verbatim, show the caption in the skin's
// title label with a close button and window icon but no minimize or tray button, and use the
// host's "MS Sans Serif" family at 11 pixels for every text label and button.
TEST_F(RealMessageTest, BothKindsWearTheSkinnedFrameOfTheForms)
{
    TSeSkinEngine engine(&owner);
    engine.SetStyleSheet("QWidget#skinFrame { background: #123456; }");
    msg->SkinEngine = &engine;
    struct Case
    {
        const char* name;
        std::function<void()> ask;
        const char* caption;
    };
    SkinMessageTest* t = this;
    const Case cases[] = {
        {"plain", [t] { t->msg->ShowMessage("Unable to write to Z:\\tirl\\Key.ini"); }, "TIRL"},
        {"confirmation",
         [t] { t->msg->MessageDlg("Are you sure to remove this group?", mtConfirmation, mbYes | mbNo); },
         "Confirm"},
    };
    for (const Case& c : cases) {
        QString caption, sheet, family;
        // Every flag starts at the value that fails its check, so a box that never appears cannot
        // pass.
        bool frameless = false, close = false, windowIcon = false, minimize = true, tray = true;
        std::vector<int> pixelSizes;
        WhenShown([&](QWidget* box) {
            frameless = box->windowFlags() & Qt::FramelessWindowHint;
            sheet = box->styleSheet();
            caption = box->findChild<QLabel*>("skinCaption")->text();
            close = box->findChild<QWidget*>("skinCloseButton")->isVisible();
            minimize = box->findChild<QWidget*>("skinMinimizeButton")->isVisible();
            tray = box->findChild<QWidget*>("skinTrayButton")->isVisible();
            auto* icon = box->findChild<QLabel*>("skinWindowIcon");
            windowIcon = icon->isVisible() && !icon->pixmap().isNull();
            for (auto* l : Client(box)->findChildren<QLabel*>())
                if (!l->text().isEmpty()) {
                    family = l->font().family();
                    pixelSizes.push_back(l->font().pixelSize());
                }
            for (auto* b : Client(box)->findChildren<QPushButton*>())
                pixelSizes.push_back(b->font().pixelSize());
            // The first client button closes either kind of box.
            Client(box)->findChildren<QPushButton*>().front()->click();
        });
        c.ask();
        EXPECT_TRUE(frameless) << c.name << ": the window manager draws no frame of its own";
        EXPECT_EQ(sheet, "QWidget#skinFrame { background: #123456; }") << c.name;
        EXPECT_EQ(caption, c.caption) << c.name;
        EXPECT_TRUE(close) << c.name;
        EXPECT_TRUE(windowIcon) << c.name;
        EXPECT_FALSE(minimize) << c.name;
        EXPECT_FALSE(tray) << c.name;
        EXPECT_EQ(family, QString::fromStdString(HostFontFamily("MS Sans Serif"))) << c.name;
        EXPECT_THAT(pixelSizes, ::testing::Each(11)) << c.name;
        // At least two sizes were gathered, so Each(11) cannot pass on an empty list.
        EXPECT_GE(pixelSizes.size(), 2u) << c.name;
    }
}

TEST_F(RealMessageTest, LongTextWrapsAndALongNameWidensTheBoxInsteadOfBeingCut)
{
    // 110 letters with no spaces give word wrap nowhere to break.
    const std::string name = "Z:\\tirl\\" + std::string(110, 'x') + ".ini"; // no place to break
    const std::string words =
        "Cannot load plug-in player! Please re-install TIRL and retry. Cannot load plug-in "
        "player! Please re-install TIRL and retry.";
    for (const std::string& text : {"Unable to write to " + name, words}) {
        QRect label, needed;
        WhenShown([&](QWidget* box) {
            for (auto* l : Client(box)->findChildren<QLabel*>())
                if (!l->text().isEmpty()) {
                    label = l->geometry();
                    // The 1 << 20 height never limits the bound, so this is the full height the
                    // text needs when wrapped at the label's width.
                    needed = l->fontMetrics().boundingRect(QRect(0, 0, l->width(), 1 << 20), Qt::TextWordWrap,
                                                           l->text());
                }
            ButtonNamed(box, "OK")->click();
        });
        msg->ShowMessage(text);
        // Neither text may be clipped on the right or at the bottom.
        EXPECT_LE(needed.width(), label.width()) << text << ": cut at the right";
        EXPECT_LE(needed.height(), label.height()) << text << ": cut at the bottom";
        if (text == words) {
            // The words wrap onto more than one line within 480 pixels; the unbreakable path
            // instead widens the label past 480.
            EXPECT_LE(label.width(), 480) << "words wrap";
            EXPECT_GT(needed.height(), QFontMetrics(QApplication::font()).lineSpacing()) << "words wrap";
        } else {
            EXPECT_GT(label.width(), 480) << "the long name widens the box";
        }
    }
}

} // namespace
