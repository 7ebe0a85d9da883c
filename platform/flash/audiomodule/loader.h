#pragma once
// How the program finds and loads the audio engine's module (layer-internal).
#include "module.h"

#include <string>

namespace tirl::audio {

struct LoadedModule
{
    decltype(&tirl_audio_make_engine_1) make = nullptr; // null when it did not load
    std::string error;                                  // why not
};

// The module at that path. A loaded module stays until the program ends.
LoadedModule LoadModule(const std::string& path);

// The module beside the executable's real file (symbolic links followed), as installed and
// as built. Loaded on the first call; later calls give the same answer.
const LoadedModule& ProgramModule();

} // namespace tirl::audio
