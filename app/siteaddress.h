#pragma once
#include "vcl/sysutils.h"

// The build's web site and support mail, kept here alone so that the about box and the
// page openers cannot drift apart. The site has no trailing slash: pages append a path.
inline constexpr char kSiteAddress[] = "http://www.example.org";
inline constexpr char kSupportMail[] = "support@example.org";

// A page of the web site: its host followed by `path`, which starts with "/".
inline String SitePage(const char* path)
{
    return String(kSiteAddress) + path;
}
