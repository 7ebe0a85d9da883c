/*
 * Tests how the skinned OK and Cancel buttons drive a modal form. A click first copies the
 * button's ModalResult onto the form and then runs OnClick, and any result other than mrNone left
 * after the click ends the showing. ShowWorked pushes a handler onto ModalSeam that ShowModal
 * calls in place of a user: the handler acts on the form and returns the form's result. Keys are
 * sent as synchronous press and release pairs, so their effect is complete before the next check.
 * The log vector records each handler call together with the form's result at that moment, and
 * that is how the tests check order.
 */
#include "skin/skinctrls.h"
#include "userinput.h"
#include "vcl/forms.h"
#include "vcl/modal.h"
#include "vcl/timer.h"
#include "vclfixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using tirl::test::MouseClick;
using tirl::vcl::kRunModal;
using tirl::vcl::ModalKind;
using tirl::vcl::ModalRequest;
using tirl::vcl::ModalSeam;
using tirl::vcl::UserClick;

namespace {

// A dialog laid out like the program's: a panel holding an edit and the OK and Cancel
// buttons, OK the default button with result 1, Cancel with result 2.
class ButtonTest : public tirl::test::VclTest
{
protected:
    // Each control is created with the form as owner and the panel as parent, and TearDown deletes
    // only the form; with alClient the panel fills the 366x175 client area.
    void SetUp() override
    {
        VclTest::SetUp();
        form = new TForm(nullptr);
        form->SetCaption("Dialog");
        form->SetClientSize(366, 175);
        panel = new TSeSkinPanel(form);
        panel->SetParent(form);
        panel->SetAlign(alClient);
        edit = new TSeSkinEdit(form);
        edit->SetParent(panel);
        edit->SetBounds(16, 40, 337, 23);
        ok = new TSeSkinButton(form);
        ok->SetParent(panel);
        ok->SetBounds(204, 142, 75, 25);
        ok->SetCaption("OK");
        // bkOK gives OK its stock glyph, SetDefault makes it form->DefaultButton, and mrOk is the
        // value a click copies to the form; the log prints it as 1.
        ok->SetKind(bkOK);
        ok->SetDefault(true);
        ok->ModalResult = mrOk;
        cancel = new TSeSkinButton(form);
        cancel->SetParent(panel);
        cancel->SetBounds(284, 142, 75, 25);
        cancel->SetCaption("Cancel");
        cancel->SetKind(bkCancel);
        cancel->ModalResult = mrCancel;
        // Each handler logs the form's ModalResult as it is inside the handler, so an entry of "ok
        // 1" proves the result was copied before OnClick ran.
        ok->OnClick = [this](TObject*) { log.push_back("ok " + std::to_string(form->ModalResult())); };
        cancel->OnClick = [this](TObject*) {
            log.push_back("cancel " + std::to_string(form->ModalResult()));
        };
    }
    void TearDown() override
    {
        delete form;
        VclTest::TearDown();
    }

    // sendEvent delivers each event before it returns, so the key has fully acted when Key
    // returns, with no event loop needed.
    static void Key(QWidget* to, int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(to, &release);
    }

    // Shows the form modally; `work` acts on it like the user, then the result it left
    // is the answer.
    TModalResult ShowWorked(std::function<void()> work)
    {
        // The handler stands in for the modal loop: it checks that the request is for this form,
        // runs work, and returns the result that work left, which the tests take as ShowModal's
        // answer.
        ModalSeam::Push([work, this](ModalRequest& r) {
            EXPECT_EQ(r.kind, ModalKind::Form);
            EXPECT_EQ(r.form, form);
            work();
            return form->ModalResult();
        });
        return form->ShowModal();
    }

    TForm* form = nullptr;
    TSeSkinPanel* panel = nullptr;
    TSeSkinEdit* edit = nullptr;
    TSeSkinButton* ok = nullptr;
    TSeSkinButton* cancel = nullptr;
    std::vector<std::string> log;
};

// Click() from code takes the same path as a user's click without any showing: the result is
// copied first, then the handler runs.
TEST_F(ButtonTest, AClickCopiesTheModalResultBeforeTheHandlerRuns)
{
    ok->Click();
    EXPECT_EQ(log, (std::vector<std::string>{"ok 1"}));
    EXPECT_EQ(form->ModalResult(), mrOk);
    cancel->Click();
    EXPECT_EQ(form->ModalResult(), mrCancel);

    // A button without a result leaves the form's as it is.
    TSeSkinButton plain(form);
    plain.SetParent(panel);
    plain.Click();
    EXPECT_EQ(form->ModalResult(), mrCancel);
}

// Two showings in turn; the log proves each handler saw its own result, 1 and then 2, at the
// moment it ran.
TEST_F(ButtonTest, OkEndsTheShowingWithOneAndCancelWithTwo)
{
    EXPECT_EQ(ShowWorked([this] { UserClick(ok); }), mrOk);
    EXPECT_EQ(ShowWorked([this] { UserClick(cancel); }), mrCancel);
    EXPECT_EQ(log, (std::vector<std::string>{"ok 1", "cancel 2"}));
}

TEST_F(ButtonTest, AHandlerThatResetsTheResultKeepsTheDialogOpen)
{
    int clicks = 0;
    // The first click resets the mrOk that the button had copied to mrNone, so the showing goes
    // on; the second click leaves mrOk in place, so the showing ends with clicks equal to 2.
    ok->OnClick = [&](TObject*) {
        if (++clicks == 1)
            form->SetModalResult(mrNone); // an empty field: stay open
    };
    TModalResult r = ShowWorked([&] {
        UserClick(ok);
        EXPECT_EQ(form->ModalResult(), mrNone);
        EXPECT_TRUE(form->Modal()) << "the showing goes on";
        UserClick(ok);
    });
    EXPECT_EQ(r, mrOk);
    EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonTest, TheFormsOwnLoopGoesOnAfterAResetAndEndsOnTheNextResult)
{
    int clicks = 0;
    ok->OnClick = [&](TObject*) {
        if (++clicks == 1)
            form->SetModalResult(mrNone);
    };
    TTimer timer(form);
    timer.SetInterval(100);
    int ticks = 0;
    timer.OnTimer = [&](TObject*) {
        ++ticks;
        UserClick(ok);
    };
    // Returning kRunModal hands control to the form's own loop, where the 100 ms timer clicks OK
    // on each tick. Tick 1 is reset to mrNone, tick 2 leaves mrOk and ends the loop, so ticks and
    // clicks are both 2 and no third tick runs.
    ModalSeam::Push([](ModalRequest&) { return kRunModal; });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(ticks, 2);
}

TEST_F(ButtonTest, AnErrorInTheHandlerIsShownAndTheStoredResultStillEndsTheDialog)
{
    // The throw happens after the button has already copied mrOk, so the stored result still ends
    // the showing once the error box is answered.
    ok->OnClick = [](TObject*) { throw Exception("Unable to write to D:\\settings.ini"); };
    ModalSeam::Push([this](ModalRequest&) {
        UserClick(ok);
        return form->ModalResult();
    });
    std::string shown;
    AnswerErrorBox(shown);
    EXPECT_EQ(form->ShowModal(), mrOk);
    // The box shows the exception's message with a full stop appended.
    EXPECT_EQ(shown, "Unable to write to D:\\settings.ini.");
}

TEST_F(ButtonTest, TheMouseAndTheSpaceBarClickThroughTheSameRule)
{
    // The point (37, 12) lies inside the 75x25 Cancel button; the mouse and the Space key both
    // reach the click path that copies the result.
    EXPECT_EQ(ShowWorked([this] { MouseClick(cancel->Widget(), QPointF(37, 12)); }), mrCancel);
    EXPECT_EQ(ShowWorked([this] { Key(ok->Widget(), Qt::Key_Space); }), mrOk);
    EXPECT_EQ(log, (std::vector<std::string>{"cancel 2", "ok 1"}));
}

TEST_F(ButtonTest, EnterPressesTheDefaultButtonAndEscPressesNothing)
{
    EXPECT_EQ(form->DefaultButton, ok);
    TModalResult r = ShowWorked([this] {
        // Esc goes to the form's widget and presses neither button, so the result stays mrNone and
        // no handler logs.
        Key(form->Widget(), Qt::Key_Escape);
        EXPECT_EQ(form->ModalResult(), mrNone) << "Esc closes nothing";
        EXPECT_TRUE(log.empty());
        // Enter in the edit reaches the form, which presses the default button.
        edit->SetFocus();
        // findChild returns the first QLineEdit under the form, and the only edit in this dialog
        // is the one inside edit.
        Key(form->Widget()->findChild<QLineEdit*>(), Qt::Key_Return);
    });
    EXPECT_EQ(r, mrOk);
    EXPECT_EQ(log, (std::vector<std::string>{"ok 1"}));
}

TEST_F(ButtonTest, TheButtonLeavesEnterToTheForm)
{
    // The cast relies on the button's widget being a QPushButton. With autoDefault and isDefault
    // off, Qt itself never clicks it on Enter, so Enter is left to the form.
    auto* w = static_cast<QPushButton*>(cancel->Widget());
    EXPECT_TRUE(w->property("tirlButton").toBool());
    EXPECT_FALSE(w->autoDefault());
    EXPECT_FALSE(w->isDefault());

    // Without a default button the form has nothing to press, and the button itself
    // does not take Enter either.
    ok->SetDefault(false);
    EXPECT_EQ(form->DefaultButton, nullptr);
    form->Show();
    // Focus is cleared so that no focused widget handles the Return, which is sent straight to
    // cancel's widget; nothing runs and the result stays mrNone.
    if (QWidget* f = QApplication::focusWidget())
        f->clearFocus();
    Key(w, Qt::Key_Return);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(form->ModalResult(), mrNone);
}

TEST_F(ButtonTest, EnterPressesTheFocusedButton)
{
    bool focused = false;
    TModalResult r = ShowWorked([&] {
        // Activation and SetFocus may not give keyboard focus on every platform; focused records
        // whether they did, and otherwise a plain click still ends the showing so the test can
        // skip afterwards.
        QApplication::setActiveWindow(form->Widget());
        cancel->SetFocus();
        focused = QApplication::focusWidget() == cancel->Widget();
        if (focused)
            Key(cancel->Widget(), Qt::Key_Return);
        else
            UserClick(cancel);
    });
    if (!focused)
        GTEST_SKIP() << "the platform gives no keyboard focus";
    EXPECT_EQ(r, mrCancel);
    EXPECT_EQ(log, (std::vector<std::string>{"cancel 2"}));
}

TEST_F(ButtonTest, AButtonThatGoesStopsBeingTheDefault)
{
    // Deleting the default button must clear form->DefaultButton; ok is set to null so the fixture
    // keeps no pointer to the freed button.
    delete ok;
    ok = nullptr;
    EXPECT_EQ(form->DefaultButton, nullptr);
}

TEST_F(ButtonTest, KindsGiveStockGlyphsAndACustomGlyphIsShown)
{
    // Scans every pixel of a copy of the bitmap. TColor holds red in the low byte, green in the
    // next and blue in the third, as the shifts show, and pred decides the colour class.
    auto coloured = [](const TBitmap& bmp, auto pred) {
        TBitmap copy = bmp;
        for (int y = 0; y < copy.Height(); ++y)
            for (int x = 0; x < copy.Width(); ++x) {
                TColor c = copy.Canvas()->Pixel(x, y);
                int r = c & 255, g = (c >> 8) & 255, b = (c >> 16) & 255;
                if (pred(r, g, b))
                    return true;
            }
        return false;
    };
    // OK's stock glyph is 16x16 with a green pixel and no red one, Cancel's has red, and their
    // differing checksums show they are distinct images.
    const TBitmap& check = ok->Glyph();
    EXPECT_EQ(check.Width(), 16);
    EXPECT_EQ(check.Height(), 16);
    EXPECT_TRUE(coloured(check, [](int r, int g, int b) { return g > 100 && r < 80 && b < 80; })) << "green";
    EXPECT_FALSE(coloured(check, [](int r, int g, int b) { return r > 100 && g < 80 && b < 80; }));
    const TBitmap& cross = cancel->Glyph();
    EXPECT_TRUE(coloured(cross, [](int r, int g, int b) { return r > 100 && g < 80 && b < 80; })) << "red";
    EXPECT_NE(check.Checksum(), cross.Checksum());
    // bkCustom has no stock glyph, so a new button, which is bkCustom by default, starts with an
    // empty glyph and a null icon.
    EXPECT_TRUE(TSeSkinButton::StockGlyph(bkCustom).Empty());
    EXPECT_FALSE(static_cast<QPushButton*>(ok->Widget())->icon().isNull());

    TSeSkinButton sound(form);
    EXPECT_EQ(sound.Kind(), bkCustom);
    EXPECT_TRUE(sound.Glyph().Empty());
    EXPECT_TRUE(static_cast<QPushButton*>(sound.Widget())->icon().isNull());
    // A 16x16 bitmap with a blue 8x8 square at (4, 4); set as the glyph it keeps its checksum, and
    // the widget gets a non-null 16x16 icon.
    TBitmap speaker(16, 16);
    speaker.Canvas()->Brush.Color = clBlue;
    speaker.Canvas()->FillRect(Bounds(4, 4, 8, 8));
    sound.SetGlyph(speaker);
    EXPECT_EQ(sound.Glyph().Checksum(), speaker.Checksum());
    EXPECT_FALSE(static_cast<QPushButton*>(sound.Widget())->icon().isNull());
    EXPECT_EQ(static_cast<QPushButton*>(sound.Widget())->iconSize(), QSize(16, 16));
    EXPECT_EQ(sound.SkinObject(), "Button");
}

} // namespace
