#pragma once
// The boundary between the program and the audio engine's loadable module (tirl-audio.so
// beside the executable). The program loads the module, and with it SDL, libsndfile and
// libsoxr, only when the player first opens the engine, so that none of them costs the start.
#include "flash/audio/engine.h"

namespace tirl::audio {

// Engine's calls, as the module hands an engine out.
class ModuleEngine
{
public:
    virtual ~ModuleEngine() = default;
    virtual bool HasDevice() const = 0;
    virtual std::string DeviceError() const = 0;
    virtual DeviceSpec Spec() const = 0;
    virtual void Assign(int slot, const std::string& hostPath) = 0;
    virtual void SetSlotVolume(int slot, int percent) = 0;
    virtual void SetLoop(int slot, bool loop) = 0;
    virtual void SetMasterVolume(int percent) = 0;
    virtual void SetSwitch(bool on) = 0;
    virtual void Trigger(int slot) = 0;
    virtual void Stop(int slot) = 0;
    virtual void StopAll() = 0;
    virtual SlotInfo Info(int slot) const = 0;
    virtual bool IsPlaying(int slot) const = 0;
    virtual std::uint64_t ChangeCount() const = 0;
    virtual void SetChangeWatch(std::function<void()> watch) = 0;
    virtual MixCounters Counters() const = 0;
};

constexpr const char* kModuleFile = "tirl-audio.so";
// The name of the entry point below. It carries the version of the class above: change the
// number with the class, so that a module of another build is refused rather than called
// wrongly.
constexpr const char* kModuleEntry = "tirl_audio_make_engine_1";

} // namespace tirl::audio

// The module's one entry point: a new engine, as Engine(periodFrames) makes it, or null when
// it cannot (out of memory).
extern "C" tirl::audio::ModuleEngine* tirl_audio_make_engine_1(int periodFrames);
