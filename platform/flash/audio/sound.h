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
// loops, many. Its frames past the head stream through `ring`: the mixer asks for them in
// wantedPlay; the streaming thread answers by filling the ring and naming the play in
// ringPlay, and names it in endedPlay once the play's last frame (frame endAt of the play)
// is in the ring. A looping play is resampled as one circular signal, so its passes join
// without a seam and last exactly as long as the file, also between two rates.
struct Sound
{
    Sound(std::string hostPath, int deviceRate) : path(std::move(hostPath)), rate(deviceRate) {}

    const std::string path;
    const int rate;
    // Loading until the loader thread has set the fields below; Ready may later become
    // Failed when the file breaks while playing. reason is read only once Failed is seen.
    std::atomic<SlotStatus> status{SlotStatus::Loading};
    std::string reason;
    double durationSeconds = 0;
    std::vector<Frame> head;
    bool whole = false;         // the head is all of one pass
    int sourceRate = 0;         // the file's
    std::size_t ringFrom = 0;   // the first frame of a play that a streaming play takes from the ring
    bool loopsFromHead = false; // a whole sound at the device's rate: loops repeat the head
    // A whole sound at another rate keeps its frames at the file's rate, for circular loops,
    // and the start of a looping play of it (many passes of a short sound): a loop leaves
    // memory as late as a long sound does. Below headJoin it equals the head.
    std::shared_ptr<const std::vector<float>> source;
    std::vector<Frame> loopHead;
    std::size_t headJoin = 0;

    // Frames of one pass at the file's rate, once known (0 before).
    std::atomic<std::uint64_t> sourceFrames{0};

    // Set by the GUI thread when another file replaced this one.
    std::atomic<bool> superseded{false};
    // Whether the play goes on past the pass that streams now; the mixer keeps it current.
    std::atomic<bool> looping{false};

    std::atomic<std::uint64_t> wantedPlay{0}; // 0: nothing to stream
    std::atomic<std::uint64_t> ringPlay{0};
    std::atomic<std::uint64_t> endedPlay{0};
    std::atomic<std::uint64_t> endAt{0};
    std::unique_ptr<FrameRing> ring; // set before ringPlay names a play; the mixer reads it after

    // Streaming thread only.
    std::unique_ptr<Decoder> decoder;
    std::uint64_t decoderPlay = 0;
    bool decoderEnded = false;
    bool awaitingSource = false;   // a file opened again for the next pass is on its way
    std::uint64_t pendingPlay = 0; // the play whose decoder was asked for
    std::uint64_t streamed = 0;    // frames of the play the decoder has given
    // Handed from the loader thread to the streaming thread under the worker's lock: the
    // answer to request number requestSeq has come when openedSeq equals it.
    std::uint64_t requestSeq = 0;
    std::uint64_t openedSeq = 0;
    std::unique_ptr<Decoder> opened;
    std::string openError;
    std::size_t openedFrames = 0; // frames of the play the opened decoder has skipped
};

} // namespace tirl::audio
