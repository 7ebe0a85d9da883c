// The one way the layer asks the modal seam and the one way it brackets a real modal showing.
#include "vcl/forms.h"
#include "vcl/modal.h"
#include "vclfixture.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using tirl::vcl::AskSeam;
using tirl::vcl::ModalKind;
using tirl::vcl::ModalRequest;
using tirl::vcl::ModalSeam;
using tirl::vcl::ModalShowing;

// The fixture only inherits VclTest's set-up and tear-down; the tests below act on the global
// Application and the ModalSeam through it.
class ModalTest : public tirl::test::VclTest
{
};

TEST_F(ModalTest, AskSeamNamesTheOwnerAndGivesTheAnswer)
{
    TForm main(nullptr);
    main.SetCaption("Main");
    TForm settings(nullptr);
    settings.SetCaption("Settings");
    // The owner given here is what the first case expects AskSeam to report: the owner's caption,
    // Settings, and not the caption of the active form.
    auto* owned = new TForm(&settings);
    owned->SetCaption("Loading");
    TForm unowned(nullptr);
    unowned.SetCaption("Alone");

    // A form request takes its owner caption from the form's own owner, which is empty when there
    // is none. Every other kind takes it from the form holding the focus record, and with no such
    // form the owner is empty.
    struct Case
    {
        const char* name;
        ModalKind kind;
        TForm* form;   // for a form
        TForm* active; // the form with the focus record, or nullptr
        std::string owner;
    };
    const std::vector<Case> cases = {
        {"owned form, another one active", ModalKind::Form, owned, &main, "Settings"},
        {"unowned form, another one active", ModalKind::Form, &unowned, &main, ""},
        {"message over the active form", ModalKind::Message, nullptr, &main, "Main"},
        {"confirmation over the active form", ModalKind::Confirm, nullptr, &settings, "Settings"},
        {"error box over the active form", ModalKind::ErrorBox, nullptr, &main, "Main"},
        {"file dialog over the active form", ModalKind::OpenFile, nullptr, &settings, "Settings"},
        {"message with no active form", ModalKind::Message, nullptr, nullptr, ""},
    };
    // The answer starts at 10 and rises by one per case, so a handler left over from an earlier
    // case would give a mismatched answer.
    int answer = 10;
    for (const Case& c : cases) {
        // The focus record is set first because AskSeam reads it for every kind other than a form.
        Application->FocusEntered(c.active);
        ModalRequest req;
        req.kind = c.kind;
        req.form = c.form;
        req.caption = c.name;
        // The lambda captures answer by value, so the pushed handler returns this case's number.
        ModalSeam::Push([answer](ModalRequest&) { return answer; });
        const std::optional<int> got = AskSeam(req);
        ASSERT_TRUE(got.has_value()) << c.name;
        EXPECT_EQ(*got, answer) << c.name;
        // The owner is checked on the caller's request and again on the last entry in Seen, so
        // AskSeam must fill it in before the handler sees the request.
        EXPECT_EQ(req.owner, c.owner) << c.name;
        ASSERT_FALSE(ModalSeam::Seen().empty()) << c.name;
        EXPECT_EQ(ModalSeam::Seen().back().owner, c.owner) << c.name;
        ++answer;
    }
}

TEST_F(ModalTest, WithoutTheSeamAskSeamLeavesTheShowingToTheCaller)
{
    // After Uninstall, AskSeam returns an empty optional, which leaves the showing to the caller,
    // and it records nothing. Seen's size is therefore taken as a baseline rather than assumed to
    // be zero.
    ModalSeam::Uninstall();
    const size_t seen = ModalSeam::Seen().size();
    ModalRequest req;
    req.kind = ModalKind::Message;
    EXPECT_FALSE(AskSeam(req).has_value());
    EXPECT_EQ(ModalSeam::Seen().size(), seen);
}

TEST_F(ModalTest, AShowingKeepsTheFocusRecordAndPutsItBack)
{
    TForm main(nullptr);
    TForm other(nullptr);
    Application->FocusEntered(&main);
    // The address of any int serves as the window, because the focus record is only compared as a
    // pointer here.
    int window = 0;
    {
        // For its scope, the showing puts its window in the focus record and keeps FocusEntered
        // from moving it. Leaving the scope restores main.
        ModalShowing showing(&window);
        EXPECT_EQ(Application->FocusRecord(), &window);
        // While it shows, no focus comes into the other windows.
        Application->FocusEntered(&other);
        EXPECT_EQ(Application->FocusRecord(), &window);
    }
    EXPECT_EQ(Application->FocusRecord(), &main);
}

TEST_F(ModalTest, EndingAShowingTwiceEndsItOnce)
{
    TForm main(nullptr);
    TForm other(nullptr);
    Application->FocusEntered(&main);
    int outerWindow = 0, innerWindow = 0;
    // Outer begins first and stays open for the rest of the test, so inner nests inside it.
    ModalShowing outer(&outerWindow);
    {
        ModalShowing inner(&innerWindow);
        // End must act once only. If the second End or the destructor undid a showing again, the
        // outer state would be popped too and the record would fall back to main.
        inner.End();
        inner.End(); // and once more by its destructor
    }
    EXPECT_EQ(Application->FocusRecord(), &outerWindow);
    // The outer showing still holds: the other windows take no focus yet.
    Application->FocusEntered(&other);
    EXPECT_EQ(Application->FocusRecord(), &outerWindow);
    // Only now does the record return to the one saved before outer began.
    outer.End();
    EXPECT_EQ(Application->FocusRecord(), &main);
}

TEST_F(ModalTest, AWindowThatGoesWithItsShowingIsForgotten)
{
    struct Case
    {
        const char* name;
        ModalShowing::WindowLife life;
        bool recordKept;
    };
    const Case cases[] = {
        {"window stays", ModalShowing::WindowStays, true},
        {"window goes", ModalShowing::WindowGoes, false},
    };
    for (const Case& c : cases) {
        // The record already names the window when the showing begins, so only the
        // forgetting can clear it afterwards.
        int window = 0;
        Application->FocusEntered(&window);
        {
            // With WindowGoes, ending the showing leaves the record no longer naming the window.
            // With WindowStays, the record that named it before is put back.
            ModalShowing showing(&window, c.life);
        }
        EXPECT_EQ(Application->FocusRecord() == &window, c.recordKept) << c.name;
        // The record is cleared between cases so that this case's window, which leaves scope, is
        // not the record the next case starts from.
        Application->FocusEntered(nullptr);
    }
}

} // namespace
