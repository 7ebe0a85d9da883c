#pragma once
#include "ring.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tirl::audio {

// Converts a stereo float stream from one rate to another with a windowed-sinc filter.
// The output depends only on the input and never on how it was cut into chunks, so a sound
// decoded twice joins itself without a seam. (SDL 2's stream resampler clicks where its
// input chunks meet.)
class Resampler
{
public:
    Resampler(int sourceRate, int targetRate);
    ~Resampler();

    // Interleaved stereo frames.
    void Push(const float* stereo, std::size_t frames);
    // No more input: the last frames come out and the output ends where the input did.
    void Finish();
    // Up to max frames that the input so far allows; with no out they are only counted,
    // which skips them for the cost of reading the input.
    std::size_t Pull(Frame* out, std::size_t max);
    // The same as interleaved stereo floats, before they are rounded to frames.
    std::size_t Pull(float* stereo, std::size_t max);

    // Input frames each side that one output frame depends on; 0 when the rates are equal.
    int Reach() const;

    struct Kernel;

private:
    bool Bypass() const { return !kernel_; }
    template <class Put> std::size_t Produce(std::size_t max, bool count, Put&& put);

    const std::uint64_t source_;
    const std::uint64_t target_;
    std::shared_ptr<const Kernel> kernel_;
    std::vector<float> input_; // stereo frames from input index base_ on
    std::int64_t base_ = 0;
    std::int64_t pushed_ = 0; // input frames pushed, without the padding
    bool finished_ = false;
    // Position of the next output frame in the input: whole_ + fraction_ / target_.
    std::int64_t whole_ = 0;
    std::uint64_t fraction_ = 0;
    std::int64_t produced_ = 0;
};

} // namespace tirl::audio
