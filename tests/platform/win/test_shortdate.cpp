#include "tempdir.h"
#include "win/shortdate.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using tirl::test::TempDir;

namespace {

// Today's date laid out by hand, so the check does not lean on strftime itself.
std::string Today(const char* layout)
{
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char buf[64];
    if (std::string(layout) == "dd.mm.yyyy")
        std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
    else
        std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", t.tm_mon + 1, t.tm_mday, t.tm_year % 100);
    return buf;
}

// A German locale compiled into a private folder, since the machine may have none installed.
// The death-test child is a fresh run of this program and finds it through the environment.
std::string GermanLocaleFolder()
{
    if (const char* made = std::getenv("TIRL_TEST_LOCPATH"))
        return made;
    static std::unique_ptr<TempDir> folder;
    if (!folder) {
        folder = std::make_unique<TempDir>();
        std::string cmd = "localedef -i de_DE -f UTF-8 '" + folder->File("de_DE.UTF-8") + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0 || !folder->Exists("de_DE.UTF-8"))
            return {};
    }
    ::setenv("TIRL_TEST_LOCPATH", folder->Path().c_str(), 1);
    return folder->Path();
}

// Runs in a fresh process: the locale is taken from the environment once per process.
[[noreturn]] void CheckDateIn(const std::string& locale, const std::string& locpath, const char* layout)
{
    if (!locpath.empty())
        ::setenv("LOCPATH", locpath.c_str(), 1);
    ::setenv("LC_ALL", locale.c_str(), 1);
    std::string before = Today(layout);
    std::string got = tirl::win::ShortDateString();
    std::string after = Today(layout);
    std::fprintf(stderr, "got [%s], want [%s]\n", got.c_str(), before.c_str());
    std::exit(got == before || got == after ? 0 : 1);
}

} // namespace

TEST(ShortDate, FollowsTheUsersLocale)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        const char* locale;
        bool compiled;
        const char* layout;
    };
    const Case cases[] = {
        {"C", false, "mm/dd/yy"},
        {"de_DE.UTF-8", true, "dd.mm.yyyy"},
    };
    for (const auto& c : cases) {
        std::string locpath;
        if (c.compiled) {
            locpath = GermanLocaleFolder();
            if (locpath.empty()) {
                std::printf("no locale sources to build %s from; case left out\n", c.locale);
                continue;
            }
        }
        EXPECT_EXIT(CheckDateIn(c.locale, locpath, c.layout), ::testing::ExitedWithCode(0), "") << c.locale;
    }
}

TEST(ShortDate, OverrideFixesTheDate)
{
    tirl::win::SetShortDateOverride("01.02.2003");
    EXPECT_EQ(tirl::win::ShortDateString(), "01.02.2003");
    tirl::win::SetShortDateOverride("");
    std::string real = tirl::win::ShortDateString();
    EXPECT_FALSE(real.empty());
    EXPECT_NE(real, "01.02.2003");
}
