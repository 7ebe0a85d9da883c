#pragma once
// The forms that exist now (layer-internal).
#include <set>

namespace tirl::vcl {
// The focus record keeps any window of the program; this tells which of them are forms.
std::set<const void*>& LiveForms();
} // namespace tirl::vcl
