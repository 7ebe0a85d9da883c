#pragma once
#include <string>

namespace tirl::win {

// Replaces the host file `path` by `bytes` so that a reader finds the old content or the
// new, never half of it: a temporary file ".<name>.XXXXXX" in the same folder, written and
// synced, renamed over the old one, then the folder synced. `mode` gives the permission
// bits. False when anything failed; the old file is then as it was and no temporary stays.
bool ReplaceFileAtomically(const std::string& path, const std::string& bytes, int mode);

// The process's file-creation mask, read without changing it.
int CurrentUmask();

} // namespace tirl::win
