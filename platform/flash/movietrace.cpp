/*
 * Formats each movie-control call as a tab-separated line and appends it to the file that the
 * TIRL_MOVIE_TRACE environment variable names.
 */
#include "flash/movietrace.h"

#include <cstdio>
#include <cstdlib>

namespace tirl::flash {

namespace {

// Escaping keeps each call on one line with three fields: a tab inside a name is written as a
// backslash and t, so a reader can split on real tabs.
std::string Escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

std::string TraceLine(const std::string& kind, const std::string& name, const std::string& value)
{
    return kind + "\t" + Escape(name) + "\t" + Escape(value);
}

void AppendTrace(const std::string& line)
{
    const char* path = std::getenv("TIRL_MOVIE_TRACE");
    // An unset or empty variable turns tracing off. It is read again on every call.
    if (!path || !*path)
        return;
    // Opened per line so that a reader outside sees every call at once, even after a crash.
    if (std::FILE* f = std::fopen(path, "ab")) {
        std::fputs(line.c_str(), f);
        std::fputc('\n', f);
        std::fclose(f);
    }
}

} // namespace tirl::flash
