#pragma once
#include "ring.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct soxr;

namespace tirl::audio {

// Converts a stereo float stream from one rate to another with libsoxr at its high quality.
// The output depends only on the input and never on how it was cut into pieces, so a sound
// decoded twice joins itself without a seam. (SDL 2's stream resampler clicks where its
// input pieces meet.) Frames come out only once no later input can change them: near the
// end of what was pushed some wait for more input, or for Finish.
class Resampler
{
public:
    Resampler(int sourceRate, int targetRate);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // Interleaved stereo frames.
    void Push(const float* stereo, std::size_t frames);
    // No more input: the last frames come out and the output ends where the input did.
    void Finish();
    // Up to max frames that the input so far allows; with no out they are only counted.
    std::size_t Pull(Frame* out, std::size_t max);
    // The same as interleaved stereo floats, before they are rounded to frames.
    std::size_t Pull(float* stereo, std::size_t max);

private:
    bool Bypass() const { return source_ == target_; }
    void Convert(const float* stereo, std::size_t frames);
    template <class Put> std::size_t Take(std::size_t max, Put&& put);

    const std::uint64_t source_;
    const std::uint64_t target_;
    // Made with the first input: a decoder whose input is joined onto another's never
    // needs one.
    soxr* soxr_ = nullptr;
    std::vector<float> ready_; // stereo output from frame readyAt_ on, not pulled yet
    std::size_t readyAt_ = 0;
    std::uint64_t pushed_ = 0;   // input frames
    std::uint64_t produced_ = 0; // output frames into ready_
    bool finished_ = false;
};

} // namespace tirl::audio
