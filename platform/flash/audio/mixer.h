#pragma once
#include "engine.h"
#include "limiter.h"
#include "sound.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace tirl::audio {

// Mixes the slots' sounds into the device's stereo float buffer, through the limiter. Render
// runs in the audio callback and never allocates, locks or does I/O. Every other call but
// the setters of volume, master and switch changes what plays: the caller makes sure that
// no Render runs meanwhile (the device's lock, or no device at all).
//
// No sound is cut off: a voice that stops fades out over a few milliseconds from what it
// would have played next, and a restart fades the new pass in over the same time.
class Mixer
{
public:
    explicit Mixer(std::atomic<std::uint64_t>& changes);

    void Render(float* out, int frames);
    void SetRate(int rate); // the device's; forgets fading tails and the limiter's state

    // Starts the slot's sound from the start, or stops it when it plays and loops (see
    // engine.h). True when the sound streams, so the streaming thread has work.
    bool Trigger(int slot, Sound* sound);
    // Stops the slot's sound: it fades out from what it would have played next.
    void Release(int slot);
    // True when the change gives the streaming thread work.
    bool SetLoop(int slot, bool loop);
    // The device is gone: sounds that play once end, loops wait for the next device.
    void EndOneShots();
    // The slot's sound was decoded again for another rate: a loop starts again on it once it
    // has loaded; anything else stops.
    void Rebind(int slot, Sound* sound);

    void SetVolume(int slot, int percent) { volume_[slot].store(percent, std::memory_order_relaxed); }
    void SetMaster(int percent) { master_.store(percent, std::memory_order_relaxed); }
    void SetSwitch(bool on) { on_.store(on, std::memory_order_relaxed); }
    bool IsPlaying(int slot) const { return playing_[slot].load(std::memory_order_acquire); }
    // No voice plays, waits or fades: Render gives silence until a trigger (once the
    // limiter has let out what it holds). Where Render may run.
    bool Idle() const;
    MixCounters Counters() const;

private:
    static constexpr int kChunk = 1024;      // frames mixed at a time
    static constexpr int kMaxRelease = 1024; // frames of a fade at most

    struct Voice
    {
        Sound* sound = nullptr;
        bool active = false;
        bool waiting = false; // for its sound to load again
        bool fresh = false;   // not mixed yet since its trigger
        bool streaming = false;
        std::uint64_t play = 0;
        std::uint64_t pos = 0;     // frames of the play so far
        std::uint64_t pass = 0;    // passes of the play done
        std::uint64_t passEnd = 0; // the frame where this pass ends; 0 while not known
        float gain = 0;            // gain applied at the end of the last chunk
        int fadeIn = 0;            // frames of a restart's fade-in still to come
        int fadeLength = 0;
    };

    // What a stopped voice plays while it fades: stereo, the fade already applied.
    struct Tail
    {
        std::array<float, 2 * kMaxRelease> samples;
        int length = 0;
        int at = 0;
    };

    enum class Took
    {
        All,
        Short, // the stream has not caught up
        Over   // the play ended
    };

    // What a pull does where a loop's stream ended as the loop flag was off then.
    enum class AtStreamEnd
    {
        Restart, // a new play from the head
        Stop
    };

    float TargetGain(int slot) const;
    void MixVoice(int slot, float* out, int frames);
    void MixTail(int slot, float* out, int frames);
    // The voice's next frames as it plays on. A loop whose stream ended while the loop flag
    // was off starts a new play from the head.
    Took PullToMix(int slot, Frame* dst, std::size_t max, std::size_t& got);
    // The frames a stopping voice fades out over: the play as it stands, never a new one.
    Took PullToFade(int slot, Frame* dst, std::size_t max, std::size_t& got);
    Took Pull(int slot, Frame* dst, std::size_t max, std::size_t& got, AtStreamEnd atStreamEnd);
    void BeginPlay(int slot);
    std::uint64_t PassStart(const Sound& sound, std::uint64_t pass) const;
    void End(int slot);

    std::atomic<std::uint64_t>& changes_;
    std::array<Voice, kSlotCount> voices_{};
    std::array<Tail, kSlotCount> tails_{};
    std::array<Frame, kChunk> scratch_{};
    std::uint64_t plays_ = 0;
    int rate_ = 48000;
    int releaseFrames_ = 192;
    Limiter limiter_;

    std::array<std::atomic<int>, kSlotCount> volume_{};
    std::array<std::atomic<bool>, kSlotCount> loop_{};
    std::array<std::atomic<bool>, kSlotCount> playing_{};
    std::atomic<int> master_{100};
    std::atomic<bool> on_{true};

    std::atomic<std::uint64_t> framesMixed_{0};
    std::atomic<std::uint64_t> underrunFrames_{0};
    std::atomic<std::int64_t> lastStartNs_{0};
    std::atomic<std::int64_t> lastStartOutNs_{0};
};

} // namespace tirl::audio
