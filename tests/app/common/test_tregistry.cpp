/*
 * Tests a registry emulation in which the Run key under HKEY_LOCAL_MACHINE is backed by desktop
 * autostart entries: writing a string value creates autostart/<name>.desktop under
 * XDG_CONFIG_HOME, and deleting the value removes that file. For each test the fixture points
 * XDG_CONFIG_HOME at a fresh temporary directory and restores the earlier value afterwards, so
 * entries are written only there. The tests cover which keys open, how a drive-letter path maps to
 * a Unix path, writes that fail with ERegistryException, and an open key that survives a failed
 * OpenKey.
 */
#include "tempdir.h"
#include "vcl/registry.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using tirl::test::TempDir;

namespace {

// The only key path the tests expect OpenKey to accept, and only under HKEY_LOCAL_MACHINE.
const char* const kRun = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

class Registry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Records whether the variable was set at all, so TearDown can restore either state
        // instead of leaving the temporary path behind.
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            old_ = old;
        ::setenv("XDG_CONFIG_HOME", config_.Path().c_str(), 1);
    }
    void TearDown() override
    {
        if (old_)
            ::setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
    // Checks only that the entry file exists, not what it contains.
    bool HasEntry(const std::string& name) const
    {
        return fs::exists(config_.File("autostart/" + name + ".desktop"));
    }

    TempDir config_;
    // Stays empty when XDG_CONFIG_HOME was unset before the test.
    std::optional<std::string> old_;
};

// Folds the outcome into one comparable string: the exception's message on failure, an empty
// string on success. Only ERegistryException is caught, so any other exception still fails the
// test.
std::string WriteError(TRegistry& reg, const String& name, const String& value)
{
    try {
        reg.WriteString(name, value);
    } catch (const ERegistryException& e) {
        return e.Message();
    }
    return "";
}

} // namespace

TEST_F(Registry, WritesAndDeletesTheRunValue)
{
    TRegistry reg(KEY_WRITE);
    reg.RootKey = HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(reg.OpenKey(kRun, false));
    // The Z: drive maps to the filesystem root, so "Z:\opt\Tirl" becomes Exec="/opt/Tirl", and the
    // value name serves as both the file name and Name=.
    reg.WriteString("quarn", "Z:\\opt\\Tirl");
    EXPECT_EQ(config_.Read("autostart/quarn.desktop"),
              "[Desktop Entry]\nType=Application\nName=quarn\nExec=\"/opt/Tirl\"\n");
    EXPECT_TRUE(reg.DeleteValue("quarn"));
    EXPECT_FALSE(HasEntry("quarn"));
    EXPECT_TRUE(reg.DeleteValue("quarn")); // a missing value counts as deleted
    reg.CloseKey();
    reg.CloseKey(); // closing twice is harmless
}

// Only the exact Run path under HKEY_LOCAL_MACHINE opens, with or without a leading backslash;
// another root, a parent key or an empty path are refused.
TEST_F(Registry, OpenKeyFindsOnlyTheRunKey)
{
    struct Case
    {
        HKEY root;
        std::string key;
        bool opens;
    };
    const Case cases[] = {
        {HKEY_LOCAL_MACHINE, kRun, true},
        {HKEY_LOCAL_MACHINE, std::string("\\") + kRun, true}, // from the root
        {HKEY_CURRENT_USER, kRun, false},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft", false},
        {HKEY_LOCAL_MACHINE, "", false},
    };
    for (const auto& c : cases) {
        TRegistry reg(KEY_WRITE);
        reg.RootKey = c.root;
        // Streaming the key names the failing case in the test output.
        EXPECT_EQ(reg.OpenKey(c.key, false), c.opens) << c.key;
    }
}

// Three routes to failure: no key opened, a key opened with KEY_READ only, and a writable key
// given a value it cannot turn into an entry.
TEST_F(Registry, FailedWritesRaise)
{
    TRegistry closed(KEY_WRITE);
    EXPECT_EQ(WriteError(closed, "quarn", "Z:\\opt\\Tirl"), "Failed to set data for 'quarn'");
    EXPECT_FALSE(closed.DeleteValue("quarn"));

    TRegistry readOnly(KEY_READ);
    readOnly.RootKey = HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(readOnly.OpenKey(kRun, false));
    EXPECT_EQ(WriteError(readOnly, "quarn", "Z:\\opt\\Tirl"), "Failed to set data for 'quarn'");
    EXPECT_FALSE(readOnly.DeleteValue("quarn"));

    TRegistry writer(KEY_WRITE);
    writer.RootKey = HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(writer.OpenKey(kRun, false));
    // Q: has no mapping, so no Exec path can be derived; a name with a parent-directory step is
    // refused rather than used as a file name.
    EXPECT_EQ(WriteError(writer, "quarn", "Q:\\unmapped\\Tirl"), "Failed to set data for 'quarn'");
    EXPECT_EQ(WriteError(writer, "../x", "Z:\\opt\\Tirl"), "Failed to set data for '../x'");
    // Neither refused write leaves an entry behind.
    EXPECT_FALSE(HasEntry("quarn"));
}

TEST_F(Registry, FailedOpenKeepsTheOpenKey)
{
    TRegistry reg(KEY_WRITE);
    reg.RootKey = HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(reg.OpenKey(kRun, false));
    EXPECT_FALSE(reg.OpenKey("NoSuchSubKey", false)); // relative to the open key
    // The write still reaches the Run key, which shows the failed open neither closed nor replaced
    // it.
    EXPECT_NO_THROW(reg.WriteString("quarn", "Z:\\opt\\Tirl"));
    EXPECT_TRUE(HasEntry("quarn"));
}
