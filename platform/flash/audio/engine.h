#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The player's audio engine: twenty slots, each holding one sound file, mixed to the
// audio device with a gain per slot, a master gain and an on/off switch.
//
// Threads. Every call comes from one thread (the GUI's); none of them waits for a file.
// Decoding runs on a thread of the engine; the device's callback only mixes what is decoded
// already. IsPlaying, Info, ChangeCount and Counters are cheap and may also be called from
// any other thread. Engines of one process share SDL's audio subsystem: make one at a time.
//
// Streaming. Assign returns at once; the engine's thread then decodes the first half second
// of the file ("Loading", then "Ready" or "Failed", within milliseconds). A trigger plays that
// part from memory while the rest is decoded as it plays into a small buffer per slot, so
// memory does not grow with the length of the files. Any rate and up to eight channels come
// out as stereo at the device's rate.
//
// Behaviour chosen where a choice was open:
// - Trigger plays once, or loops while the slot's loop flag is set. Triggering a slot that
//   plays stops it when its loop flag is set and restarts it from the start when not.
//   A slot that is still loading, failed or empty ignores triggers.
// - Nothing is cut off with a click: a sound that stops (Stop, StopAll, a trigger that stops
//   a loop, Assign) fades out over 4 ms, and a restart crossfades over the same time.
// - Clearing the loop flag of a looping slot lets the current pass end; setting it on a slot
//   that plays once makes it loop from the end of that pass. The passes of a loop join
//   without a seam and keep the file's length exactly, also when the file's rate is not the
//   device's.
// - Switch off mutes the output; sounds go on running in silence (a loop stays in time,
//   a one-shot ends as it would have), and switching on makes them heard again.
// - Volume changes take effect within one device period, ramped across it to avoid clicks.
// - The mix goes through a limiter: below -3 dBFS it is untouched, above it the level is
//   brought down smoothly to stay under full scale, at the cost of 1 ms of delay.
// - Assign stops what the slot was playing.
// - A file cut short plays what it holds; one that cannot be opened or decoded, or that
//   holds no sound (empty, cut inside its header, not sound at all, a folder, a FIFO or a
//   device, missing, unreadable), makes the slot Failed with a short reason such as "empty
//   file". A file longer than half a second is read again from disk for every play and every
//   pass of a loop: cut while it plays, it stops where its data ends, also while it loops;
//   one that fails to read, or is gone when a pass starts again, stops the sound and fails
//   the slot. A shorter file is held whole in memory and plays on from there whatever
//   happens to the file.
//   Samples that are not numbers play as silence.
// - A file whose open or read hangs (a slow or dead network disk) holds up only its own
//   slot, and never the engine's end.
// - Without an audio device every call is still accepted and slots still load, but nothing
//   plays: Trigger does nothing. The engine watches for the device to go away and for one
//   to appear, and opens it (retrying ever less often, up to every second) on a thread of
//   its own. When the device goes, sounds that play once end and loops wait; when one comes,
//   at another rate every file is decoded again for it, and the loops that were playing
//   start again from their start (at the same rate they simply go on).
// - While nothing sounds or fades the device sleeps, and so do the engine's threads; a
//   trigger wakes it. A device lost meanwhile is seen once it plays again.
//
// Changes. ChangeCount grows whenever a slot's status or playing state changes, from
// whichever thread; the change watch hears of it soon after, so a GUI needs no timer.
namespace tirl::audio {

constexpr int kSlotCount = 20;

struct DeviceSpec
{
    int rate;         // frames per second that the device plays
    int channels;     // always 2: the engine mixes stereo
    int periodFrames; // frames per callback
};

enum class SlotStatus
{
    Empty,
    Loading,
    Ready,
    Failed
};

struct SlotInfo
{
    SlotStatus status = SlotStatus::Empty;
    std::string reason; // why it failed; empty otherwise
    bool playing = false;
    double durationSeconds = 0; // 0 when not known
};

// What the device callback has done so far.
struct MixCounters
{
    std::uint64_t framesMixed = 0;    // frames handed to the device since it opened
    std::uint64_t underrunFrames = 0; // frames a playing sound had to skip for want of decoding
    std::int64_t lastStartNs = 0;     // steady clock when a triggered sound was first mixed
    // ... and when its first frame leaves the engine's buffer for SDL (after the frames
    // before it in that buffer and the limiter's delay)
    std::int64_t lastStartOutNs = 0;
    bool asleep = false; // the device sleeps, as nothing sounds
};

class Engine
{
public:
    // Opens the default device of the SDL driver that SDL_AUDIODRIVER names (or what
    // SetDeviceFactory in device.h says). Never throws; without a device see HasDevice and
    // DeviceError.
    explicit Engine(int periodFrames = 512);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    bool HasDevice() const;
    std::string DeviceError() const;
    DeviceSpec Spec() const;

    // A host path; "" clears the slot. Returns at once. Slots out of 0..19 are ignored by
    // every call.
    void Assign(int slot, const std::string& hostPath);
    void SetSlotVolume(int slot, int percent); // clamped to 0..100, a linear gain
    void SetLoop(int slot, bool loop);
    void SetMasterVolume(int percent); // clamped to 0..100, multiplies every slot's gain
    void SetSwitch(bool on);

    void Trigger(int slot);
    void Stop(int slot);
    void StopAll();

    SlotInfo Info(int slot) const;
    bool IsPlaying(int slot) const;
    std::uint64_t ChangeCount() const;
    // Called on a thread of the engine soon after ChangeCount moved (within a device period
    // while sounds play), never inside a call to the engine; once this returns, the previous
    // watch is not called any more. An empty function removes it.
    void SetChangeWatch(std::function<void()> watch);
    MixCounters Counters() const; // for tests and benchmarks

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace tirl::audio
