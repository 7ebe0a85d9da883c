// A dialog opened for one command is freed, and its global cleared, however the command ends.
#include "vcl/dialogscope.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

struct Dialog
{
    explicit Dialog(int& alive) : alive_(alive) { ++alive_; }
    ~Dialog() { --alive_; }
    int& alive_;
};

Dialog* g_dialog = nullptr;

TEST(DialogScopeTest, FreesTheDialogAndClearsItsGlobalAlsoWhenAHandlerRaises)
{
    for (bool raises : {false, true}) {
        int alive = 0;
        try {
            g_dialog = new Dialog(alive);
            DialogScope<Dialog> scope{g_dialog};
            if (raises)
                throw std::runtime_error("handler failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(alive, 0) << "raises " << raises;
        EXPECT_EQ(g_dialog, nullptr) << "raises " << raises;
    }
}

} // namespace
