#include "limiter.h"

#include <algorithm>
#include <cmath>

namespace tirl::audio {

namespace {

constexpr double kReleaseSeconds = 0.08;

} // namespace

float Limiter::Curve(float peak)
{
    if (peak <= kKnee)
        return peak;
    const float room = kCeiling - kKnee;
    return kKnee + room * std::tanh((peak - kKnee) / room);
}

void Limiter::Reset(int rate)
{
    window_ = std::clamp(rate / 1000, 1, kCapacity - 1);
    release_ = 1 - std::exp(-1.0 / (kReleaseSeconds * std::max(rate, 1)));
    n_ = 0;
    boxAt_ = 0;
    delay_.fill(0);
    minHead_ = minSize_ = 0;
    held_ = 1;
    box_.fill(1);
    boxSum_ = window_;
    below_ = 0;
}

void Limiter::Process(float* stereo, int frames)
{
    const int w = window_;
    for (int i = 0; i < frames; ++i, ++n_) {
        float left = stereo[2 * i], right = stereo[2 * i + 1];
        float peak = std::max(std::abs(left), std::abs(right));
        float need = peak > kKnee ? Curve(peak) / peak : 1.0f;

        // Sliding minimum of the required gain over the last w + 1 frames: the delay line's
        // oldest frame and every one after it.
        constexpr unsigned mask = kCapacity - 1;
        while (minSize_ > 0 && minGain_[(minHead_ + minSize_ - 1) & mask] >= need)
            --minSize_;
        minAt_[(minHead_ + minSize_) & mask] = n_;
        minGain_[(minHead_ + minSize_) & mask] = need;
        ++minSize_;
        while (minAt_[minHead_] < n_ - w) {
            minHead_ = (minHead_ + 1) & mask;
            --minSize_;
        }
        float least = minGain_[minHead_];

        // Down at once, back up slowly; never above what the window needs.
        if (least < held_)
            held_ = least;
        else
            held_ = float(held_ + (least - held_) * release_);
        if (least == 1.0f && held_ > 0.99999f)
            held_ = 1.0f;

        // The average over w frames ramps the gain into every peak: each entry is at most
        // the gain that the frame leaving the delay line needs.
        const int slot = boxAt_;
        boxAt_ = boxAt_ + 1 == w ? 0 : boxAt_ + 1;
        below_ -= box_[std::size_t(slot)] < 1.0f;
        boxSum_ += double(held_) - double(box_[std::size_t(slot)]);
        box_[std::size_t(slot)] = held_;
        below_ += held_ < 1.0f;
        float gain = below_ == 0 ? 1.0f : float(boxSum_ / w);
        if (slot == 0 && below_ != 0) {
            // Keeps the running sum from drifting.
            double exact = 0;
            for (int k = 0; k < w; ++k)
                exact += box_[std::size_t(k)];
            boxSum_ = exact;
        }

        float outLeft = delay_[std::size_t(2 * slot)], outRight = delay_[std::size_t(2 * slot + 1)];
        delay_[std::size_t(2 * slot)] = left;
        delay_[std::size_t(2 * slot + 1)] = right;
        stereo[2 * i] = outLeft * gain;
        stereo[2 * i + 1] = outRight * gain;
    }
}

} // namespace tirl::audio
