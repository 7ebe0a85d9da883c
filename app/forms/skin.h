#pragma once
#include "vcl/sysutils.h"

// The program's skin: one style sheet for every window, selecting controls by the skin
// object they name.
String SkinStyleSheet();
