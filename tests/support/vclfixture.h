#pragma once
// Shared set-up for tests that drive windows: one TApplication for the test program, the
// modal seam installed (an unexpected modal interaction fails the test at once) and the
// test clock on.
#include "vcl/forms.h"
#include "vcl/modal.h"
#include "vcl/testclock.h"

#include <gtest/gtest.h>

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
};

} // namespace tirl::test
