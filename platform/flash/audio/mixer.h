#pragma once
#include "engine.h"
#include "sound.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace tirl::audio {

// Mixes the slots' sounds into the device's stereo float buffer. Render runs in the audio
// callback and never allocates, locks or does I/O. Start and Stop change what plays: the
// caller holds the device lock (so no Render runs meanwhile) or there is no device at all.
// The settings are atomics that Render reads once per period.
class Mixer
{
public:
    explicit Mixer(std::atomic<std::uint64_t>& changes);

    void Render(float* out, int frames);

    // Starts the slot's sound from the start, or stops it when it plays and loops (see
    // engine.h). True when the sound streams, so the decoder thread has work.
    bool Trigger(int slot, Sound* sound);
    void Stop(int slot);

    void SetVolume(int slot, int percent) { volume_[slot].store(percent, std::memory_order_relaxed); }
    void SetLoop(int slot, bool loop) { loop_[slot].store(loop, std::memory_order_relaxed); }
    void SetMaster(int percent) { master_.store(percent, std::memory_order_relaxed); }
    void SetSwitch(bool on) { on_.store(on, std::memory_order_relaxed); }
    bool IsPlaying(int slot) const { return playing_[slot].load(std::memory_order_acquire); }
    MixCounters Counters() const;

private:
    struct Voice
    {
        Sound* sound = nullptr;
        bool active = false;
        bool inHead = true;
        bool fresh = false; // not mixed yet since its trigger
        std::size_t headPos = 0;
        std::uint64_t pass = 0;
        float gain = 0; // gain applied at the end of the last period
    };

    float TargetGain(int slot) const;
    void MixVoice(int slot, float* out, int frames);
    void BeginPass(Voice& voice);
    void EndPass(int slot);
    void End(int slot);

    std::atomic<std::uint64_t>& changes_;
    std::array<Voice, kSlotCount> voices_{};
    std::uint64_t passes_ = 0;

    std::array<std::atomic<int>, kSlotCount> volume_{};
    std::array<std::atomic<bool>, kSlotCount> loop_{};
    std::array<std::atomic<bool>, kSlotCount> playing_{};
    std::atomic<int> master_{100};
    std::atomic<bool> on_{true};

    std::atomic<std::uint64_t> framesMixed_{0};
    std::atomic<std::uint64_t> underrunFrames_{0};
    std::atomic<std::int64_t> lastStartNs_{0};
};

} // namespace tirl::audio
