// Arbitrary bytes through the text conversion and the path space: every 8-bit text comes
// back from the wide form unchanged, wide text without lone surrogates survives the other
// way, and a host path comes back from its Windows form.
#include "vcl/sysutils.h"
#include "win/winpath.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

bool HasLoneSurrogate(const WideString& w)
{
    for (size_t i = 0; i < w.size(); ++i) {
        if (w[i] >= 0xD800 && w[i] <= 0xDBFF && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF)
            ++i;
        else if (w[i] >= 0xD800 && w[i] <= 0xDFFF)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const WideString wide = ToWide(bytes);
    Check(FromWide(wide) == bytes);
    Check(wide.size() <= bytes.size());

    WideString units;
    for (size_t i = 0; i + 1 < size; i += 2)
        units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    const String narrow = FromWide(units);
    if (!HasLoneSurrogate(units))
        Check(ToWide(narrow) == units);
    Check(FromWide(ToWide(narrow)) == narrow);

    // A host path holding the stand-in of "\" itself cannot come back; nor can a NUL.
    const std::string host = "/" + bytes;
    if (host.find("\xEF\x81\x9C") == std::string::npos && host.find('\0') == std::string::npos) {
        const std::string windows = tirl::win::WindowsPath(host);
        Check(windows.find('/') == std::string::npos);
        auto back = tirl::win::HostPath(windows);
        Check(back && *back == host);
    }
    return 0;
}
