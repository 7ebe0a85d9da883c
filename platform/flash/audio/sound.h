#pragma once
#include "decoder.h"
#include "engine.h"
#include "ring.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tirl::audio {

// One file assigned to a slot, decoded for one device rate, shared by the GUI thread, the
// engine's threads and the audio callback. The head (the start of the sound, or all of a
// short one) is decoded when the file is assigned.
//
// A play is one trigger's run of the sound, numbered by the mixer, over one pass or, while it
// loops, many. Its frames past the head stream through the ring: the mixer asks for them in
// wantedPlay; the streaming thread answers by filling the ring and naming the play in
// ringPlay, and names it in endedPlay once the play's last frame (frame endAt of the play)
// is in the ring. A looping play is resampled as one circular signal, so its passes join
// without a seam and last exactly as long as the file, also between two rates.
//
// Each group of fields is named after the one side that writes it (the others only read it),
// but for the handover, which the worker's lock guards. status, reason and sourceFrames, which
// more than one thread writes, stand apart.
struct Sound
{
    Sound(std::string hostPath, int deviceRate) : engine{std::move(hostPath), deviceRate} {}

    // The engine's, under its state lock, on the GUI thread or the device thread: what was
    // assigned, for which rate.
    struct Assigned
    {
        const std::string path;
        const int rate;
        // Another file replaced this one.
        std::atomic<bool> superseded{false};
    } engine;

    // Loading until a loader thread has filled in `loader`; Ready may later become Failed when
    // the file breaks while playing, by the thread that finds it broken, which sets reason
    // first. reason is read only once Failed is seen.
    std::atomic<SlotStatus> status{SlotStatus::Loading};
    std::string reason;
    // Frames of one pass at the file's rate, once known (0 before): the loader's for a whole
    // sound, the streaming thread's at the end of the first pass of any other.
    std::atomic<std::uint64_t> sourceFrames{0};

    // A loader thread's, written before it marks the sound Ready and never after; the others
    // read it once they have seen Ready.
    struct Decoded
    {
        double durationSeconds = 0;
        std::vector<Frame> head;
        bool whole = false;         // the head is all of one pass
        int sourceRate = 0;         // the file's
        std::size_t ringFrom = 0;   // the first frame of a play that a streaming play takes from the ring
        bool loopsFromHead = false; // a whole sound at the device's rate: loops repeat the head
        // A whole sound at another rate keeps its frames at the file's rate, for circular
        // loops, and the start of a looping play of it (many passes of a short sound): a loop
        // leaves memory as late as a long sound does. Below headJoin it equals the head.
        std::shared_ptr<const std::vector<float>> source;
        std::vector<Frame> loopHead;
        std::size_t headJoin = 0;
    } loader;

    // The mixer's: the audio callback, or a thread that holds it off with the device's lock.
    // Read by the streaming thread.
    struct Wanted
    {
        std::atomic<std::uint64_t> wantedPlay{0}; // 0: nothing to stream
        // Whether the play goes on past the pass that streams now.
        std::atomic<bool> looping{false};
    } mixer;

    // The streaming thread's.
    struct Streamed
    {
        // Read by the mixer.
        std::atomic<std::uint64_t> ringPlay{0};
        std::atomic<std::uint64_t> endedPlay{0};
        std::atomic<std::uint64_t> endAt{0};
        std::unique_ptr<FrameRing> ring; // set before ringPlay names a play; the mixer reads it after

        // Its own.
        std::unique_ptr<Decoder> decoder;
        std::uint64_t decoderPlay = 0;
        bool decoderEnded = false;
        bool awaitingSource = false;   // a file opened again for the next pass is on its way
        std::uint64_t pendingPlay = 0; // the play whose decoder was asked for
        std::uint64_t streamed = 0;    // frames of the play the decoder has given
    } streamer;

    // Handed from a loader thread to the streaming thread under the worker's lock: the answer
    // to request number requestSeq (the streamer's) has come when openedSeq (the loader's)
    // equals it.
    struct Handover
    {
        std::uint64_t requestSeq = 0;
        std::uint64_t openedSeq = 0;
        std::unique_ptr<Decoder> opened;
        std::string openError;
        std::size_t openedFrames = 0; // frames of the play the opened decoder has skipped
    } handover;
};

} // namespace tirl::audio
