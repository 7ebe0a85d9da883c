#include "resampler.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tirl::audio {

namespace {

std::int16_t ToSample(float v)
{
    return std::int16_t(std::lrint(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

// Output pulled off the front is dropped in steps of this many frames.
constexpr std::size_t kCompactFrames = 4096;

} // namespace

Resampler::Resampler(int sourceRate, int targetRate)
    : source_(std::uint64_t(sourceRate)), target_(std::uint64_t(targetRate))
{
}

Resampler::~Resampler()
{
    if (soxr_)
        soxr_delete(soxr_);
}

void Resampler::Push(const float* stereo, std::size_t frames)
{
    if (finished_ || frames == 0)
        return;
    pushed_ += frames;
    Convert(stereo, frames);
}

void Resampler::Finish()
{
    if (finished_)
        return;
    Convert(nullptr, 0);
    finished_ = true;
    // The output ends where the input did: frame k sits at input position k * source / target.
    const std::uint64_t total = (pushed_ * target_ + source_ - 1) / source_;
    const std::size_t held = ready_.size() / 2 - readyAt_;
    if (produced_ > total)
        ready_.resize(ready_.size() - 2 * std::size_t(std::min<std::uint64_t>(held, produced_ - total)));
    else
        ready_.resize(ready_.size() + 2 * std::size_t(total - produced_), 0.0f);
    produced_ = total;
    if (soxr_)
        soxr_delete(std::exchange(soxr_, nullptr));
}

// Runs input through the converter (none: the end of it) and keeps what comes out.
void Resampler::Convert(const float* stereo, std::size_t frames)
{
    if (Bypass()) {
        if (stereo)
            ready_.insert(ready_.end(), stereo, stereo + 2 * frames);
        produced_ += frames;
        return;
    }
    if (!soxr_) {
        if (!stereo)
            return;
        soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
        soxr_error_t error = nullptr;
        soxr_ = soxr_create(double(source_), double(target_), 2, &error, nullptr, &quality, &runtime);
        if (!soxr_ || error) {
            // Only when memory ran out: the sound then plays as silence of its length.
            if (soxr_)
                soxr_delete(std::exchange(soxr_, nullptr));
            return;
        }
    }
    std::size_t used = 0;
    for (;;) {
        const std::size_t room =
            std::size_t(double(frames - used) * double(target_) / double(source_)) + 1024;
        const std::size_t at = ready_.size();
        ready_.resize(at + 2 * room);
        std::size_t in = 0, out = 0;
        soxr_process(soxr_, stereo ? stereo + 2 * used : nullptr, frames - used, &in, ready_.data() + at,
                     room, &out);
        ready_.resize(at + 2 * out);
        produced_ += out;
        used += in;
        // Done when all input went in and nothing more comes out.
        if (used >= frames && out == 0)
            break;
    }
}

std::size_t Resampler::Pull(Frame* out, std::size_t max)
{
    return Take(max, [out](std::size_t i, const float* frame) {
        if (out)
            out[i] = {ToSample(frame[0]), ToSample(frame[1])};
    });
}

std::size_t Resampler::Pull(float* stereo, std::size_t max)
{
    return Take(max, [stereo](std::size_t i, const float* frame) {
        stereo[2 * i] = frame[0];
        stereo[2 * i + 1] = frame[1];
    });
}

template <class Put> std::size_t Resampler::Take(std::size_t max, Put&& put)
{
    const std::size_t n = std::min(max, ready_.size() / 2 - readyAt_);
    for (std::size_t i = 0; i < n; ++i)
        put(i, &ready_[2 * (readyAt_ + i)]);
    readyAt_ += n;
    if (readyAt_ >= kCompactFrames || readyAt_ == ready_.size() / 2) {
        ready_.erase(ready_.begin(), ready_.begin() + std::ptrdiff_t(2 * readyAt_));
        readyAt_ = 0;
    }
    return n;
}

} // namespace tirl::audio
