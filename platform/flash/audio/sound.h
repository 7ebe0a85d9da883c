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

// One file assigned to a slot, shared by the GUI thread, the decoder thread and the audio
// callback. The head (the start of the sound, or all of a short one) is decoded when the
// file is assigned; a longer sound streams the rest of each pass through `ring`.
//
// A pass is one play from the start, numbered by the mixer. The mixer asks for a pass's
// continuation in wantedPass; the decoder thread answers by filling the ring and naming the
// pass in ringPass, and names it in endedPass once its last frame is in the ring.
struct Sound
{
    explicit Sound(std::string hostPath) : path(std::move(hostPath)) {}

    const std::string path;
    // Loading until the decoder thread has set the fields below; Ready may later become
    // Failed when the file breaks while playing. reason is read only once Failed is seen.
    std::atomic<SlotStatus> status{SlotStatus::Loading};
    std::string reason;
    double durationSeconds = 0;
    std::vector<Frame> head;
    bool whole = false; // the head is the whole sound: nothing to stream

    // Set by the GUI thread when another file replaced this one.
    std::atomic<bool> superseded{false};

    std::atomic<std::uint64_t> wantedPass{0}; // 0: no continuation wanted
    std::atomic<std::uint64_t> ringPass{0};
    std::atomic<std::uint64_t> endedPass{0};
    std::unique_ptr<FrameRing> ring; // set before ringPass names a pass; the mixer reads it after

    // Decoder thread only.
    std::unique_ptr<Decoder> decoder;
    std::uint64_t decoderPass = 0;
    bool decoderEnded = false;
};

} // namespace tirl::audio
