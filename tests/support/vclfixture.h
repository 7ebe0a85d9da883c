#pragma once
// Shared set-up for tests that drive windows: one TApplication for the test program, the
// modal seam installed (an unexpected modal interaction fails the test at once) and the
// test clock on.
#include "vcl/forms.h"
#include "vcl/modal.h"
#include "vcl/testclock.h"

#include <gtest/gtest.h>
#include <string>

namespace tirl::test {

inline TApplication* TheApplication()
{
    static int argc = 1;
    static char name[] = "tirl-test";
    static char* argv[] = {name, nullptr};
    if (!Application) {
        auto* app = new TApplication(argc, argv);
        app->Title = "TIRL";
    }
    return Application;
}

class VclTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TheApplication()->ResetTerminated();
        tirl::vcl::ModalSeam::Install([](const std::string& what) { ADD_FAILURE() << what; });
        tirl::vcl::TestClock::Enable();
    }
    void TearDown() override
    {
        EXPECT_EQ(tirl::vcl::ModalSeam::Pending(), 0u) << "answers left unused";
        tirl::vcl::ModalSeam::Uninstall();
        tirl::vcl::TestClock::Disable();
        Application->FocusEntered(nullptr);
    }

    // The next modal request must be an error box; its text goes to shown.
    static void AnswerErrorBox(std::string& shown)
    {
        tirl::vcl::ModalSeam::Push([&shown](tirl::vcl::ModalRequest& r) {
            EXPECT_EQ(r.kind, tirl::vcl::ModalKind::ErrorBox);
            shown = r.text;
            return 1;
        });
    }

    // A control the form owns, shown in parent at the given bounds.
    template <class T>
    static T* PlaceNew(TForm& form, TWinControl* parent, int left, int top, int width, int height)
    {
        T* control = new T(&form);
        control->SetParent(parent);
        control->SetBounds(left, top, width, height);
        return control;
    }
};

} // namespace tirl::test
