#include "win/shortdate.h"

#include <ctime>
#include <locale.h>
#include <mutex>

namespace tirl::win {
namespace {

std::mutex g_lock;
std::string g_override;

// The user's LC_TIME as the environment gives it, made once; a private locale object
// leaves the process-wide locale alone.
locale_t UserTimeLocale()
{
    static locale_t locale = [] {
        locale_t l = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
        if (!l)
            l = ::newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
        return l;
    }();
    return locale;
}

} // namespace

std::string ShortDateString()
{
    {
        std::lock_guard<std::mutex> g(g_lock);
        if (!g_override.empty())
            return g_override;
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!::localtime_r(&now, &local))
        return {};
    char buf[128];
    locale_t l = UserTimeLocale();
    size_t n =
        l ? ::strftime_l(buf, sizeof buf, "%x", &local, l) : std::strftime(buf, sizeof buf, "%x", &local);
    return std::string(buf, n);
}

void SetShortDateOverride(const std::string& text)
{
    std::lock_guard<std::mutex> g(g_lock);
    g_override = text;
}

} // namespace tirl::win
