// The audio engine's loadable module: the engine behind the one entry point that the program
// looks up. Nothing else of the module is visible outside it.
#include "module.h"

namespace tirl::audio {
namespace {

// Each override passes its call unchanged to the Engine it holds, so callers reach the engine only
// through ModuleEngine and the engine's own type stays inside the module.
class Exported final : public ModuleEngine
{
public:
    explicit Exported(int periodFrames) : engine_(periodFrames) {}

    bool HasDevice() const override { return engine_.HasDevice(); }
    std::string DeviceError() const override { return engine_.DeviceError(); }
    DeviceSpec Spec() const override { return engine_.Spec(); }
    void Assign(int slot, const std::string& hostPath) override { engine_.Assign(slot, hostPath); }
    void SetSlotVolume(int slot, int percent) override { engine_.SetSlotVolume(slot, percent); }
    void SetLoop(int slot, bool loop) override { engine_.SetLoop(slot, loop); }
    void SetMasterVolume(int percent) override { engine_.SetMasterVolume(percent); }
    void SetSwitch(bool on) override { engine_.SetSwitch(on); }
    void Trigger(int slot) override { engine_.Trigger(slot); }
    void Stop(int slot) override { engine_.Stop(slot); }
    void StopAll() override { engine_.StopAll(); }
    SlotInfo Info(int slot) const override { return engine_.Info(slot); }
    bool IsPlaying(int slot) const override { return engine_.IsPlaying(slot); }
    std::uint64_t ChangeCount() const override { return engine_.ChangeCount(); }
    void SetChangeWatch(std::function<void()> watch) override { engine_.SetChangeWatch(std::move(watch)); }
    MixCounters Counters() const override { return engine_.Counters(); }

private:
    // Owned by value: destroying this object destroys the engine with it.
    Engine engine_;
};

} // namespace
} // namespace tirl::audio

// C linkage and default visibility leave this name unmangled and exported, so the program can look
// it up by exactly this string.
extern "C" __attribute__((visibility("default"))) tirl::audio::ModuleEngine*
tirl_audio_make_engine_1(int periodFrames)
{
    // Any exception from building the engine, allocation failure included, comes back as a null
    // pointer instead of crossing the C boundary, where the caller could not catch it.
    try {
        return new tirl::audio::Exported(periodFrames);
    } catch (...) {
        return nullptr;
    }
}
