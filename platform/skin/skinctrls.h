#pragma once
// The skinned controls. Each names the skin object of its kind by default ("Panel",
// "Button", …), which the skin's style sheet selects; SkinEngine records the engine that
// the form data names (it may stay null; the look comes from the form's sheet).
#include "skin/skinbutton.h"
#include "skin/skincheckbox.h"
#include "skin/skinedit.h"
#include "skin/skingroupbox.h"
#include "skin/skinhint.h"
#include "skin/skinlabel.h"
#include "skin/skinpanel.h"
#include "skin/skinprogressbar.h"
#include "skin/skinsplitter.h"
#include "skin/skintrackbar.h"
