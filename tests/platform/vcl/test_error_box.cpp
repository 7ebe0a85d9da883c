// The standard error box as the user sees it: drawn in the program's own frame with the
// main window's look, never left to the window manager.
#include "vcl/formframe.h"
#include "vcl/forms.h"
#include "vcl/modal.h"
#include "vclfixture.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {

class ErrorBoxTest : public tirl::test::VclTest
{
protected:
    void SetUp() override
    {
        VclTest::SetUp();
        // No modal seam answers here, so ShowException has to put a real box on screen for the
        // poll below to find and read.
        tirl::vcl::ModalSeam::Uninstall();
    }
};

TEST_F(ErrorBoxTest, TheBoxWearsTheFrameAndTheMainWindowsLook)
{
    TForm main(nullptr);
    main.Widget()->setStyleSheet("QWidget#skinFrame { background: #123456; }");
    Application->SetMainForm(&main);
    Application->Title = "TIRL";
    int marker = 0;
    // An arbitrary address takes the focus record, and the last check expects that same address
    // back once the box is gone.
    Application->FocusEntered(&marker);

    QString caption, text, sheet;
    QStringList buttons;
    bool frameless = false, close = false, icon = false;
    auto* poll = new QTimer(qApp);
    int ticks = 0;
    QObject::connect(poll, &QTimer::timeout, poll, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || !box->isVisible()) {
            // At 20 ms a tick, 250 empty ticks give the box about five seconds to appear before
            // the test gives up.
            if (++ticks > 250) {
                poll->stop();
                ADD_FAILURE() << "no error box was shown";
            }
            return;
        }
        // Stop first: the click below closes the box, and the poll must not fire again while the
        // box is being taken down.
        poll->stop();
        frameless = box->windowFlags() & Qt::FramelessWindowHint;
        sheet = box->styleSheet();
        caption = box->findChild<QLabel*>("skinCaption")->text();
        close = box->findChild<QWidget*>("skinCloseButton")->isVisible();
        QWidget* client = box->findChild<QWidget*>("skinClient");
        for (auto* l : client->findChildren<QLabel*>()) {
            if (!l->pixmap().isNull())
                icon = true;
            else if (!l->text().isEmpty())
                text = l->text();
        }
        for (auto* b : client->findChildren<QPushButton*>())
            buttons << b->text();
        // Clicking the first and only button closes the box, which lets ShowException return
        // below.
        client->findChildren<QPushButton*>().front()->click();
    });
    poll->start(20);
    // ShowException blocks in the box's own event loop, so the poll fires inside this call.
    Application->ShowException(std::runtime_error("Unable to write to Z:\\tirl\\sel.ini"));
    delete poll;
    Application->SetMainForm(nullptr);

    EXPECT_TRUE(frameless);
    EXPECT_EQ(sheet, "QWidget#skinFrame { background: #123456; }");
    EXPECT_EQ(caption, "TIRL");
    EXPECT_TRUE(close);
    EXPECT_TRUE(icon) << "the error icon";
    // The message ends in 'i', which sorts after '.', so a period is added to it.
    EXPECT_EQ(text, "Unable to write to Z:\\tirl\\sel.ini.");
    EXPECT_EQ(buttons, QStringList({"OK"}));
    EXPECT_EQ(Application->FocusRecord(), &marker) << "the record comes back";
}

} // namespace
