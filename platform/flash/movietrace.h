#pragma once
// The trace of the movie control's calls (layer-internal): one line per call, which goes to
// the file that TIRL_MOVIE_TRACE names, so that the protocol can be checked from outside.
#include <string>

namespace tirl::flash {

// A call as a line of the trace: kind, name and value, separated by tabs, with backslash,
// tab and line breaks escaped.
std::string TraceLine(const std::string& kind, const std::string& name, const std::string& value);
// Appends the line to the file that TIRL_MOVIE_TRACE names; nothing when it names none.
void AppendTrace(const std::string& line);

} // namespace tirl::flash
