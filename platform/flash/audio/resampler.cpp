#include "resampler.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>

namespace tirl::audio {

namespace {

constexpr int kPhases = 256;
constexpr double kZeroCrossings = 16; // each side, at the cutoff
constexpr double kKaiserBeta = 8.0;

double BesselI0(double x)
{
    double sum = 1, term = 1;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

std::int16_t ToSample(float v)
{
    return std::int16_t(std::lrint(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

} // namespace

// Filter weights for every phase between two input frames: row p holds the weights of the
// taps for an output that lies p/kPhases after input frame (half - 1).
struct Resampler::Kernel
{
    int half = 0;            // taps each side
    std::vector<float> rows; // (kPhases + 1) rows of 2 * half

    Kernel(int source, int target)
    {
        double cutoff = 0.95 * std::min(1.0, double(target) / source);
        half = int(std::ceil(kZeroCrossings / cutoff));
        int taps = 2 * half;
        rows.resize(std::size_t(kPhases + 1) * std::size_t(taps));
        const double i0Beta = BesselI0(kKaiserBeta);
        for (int p = 0; p <= kPhases; ++p) {
            float* row = &rows[std::size_t(p) * std::size_t(taps)];
            double sum = 0;
            for (int t = 0; t < taps; ++t) {
                double d = double(p) / kPhases + half - 1 - t; // output minus tap, in input frames
                double x = d / half;
                double window = std::abs(x) >= 1 ? 0 : BesselI0(kKaiserBeta * std::sqrt(1 - x * x)) / i0Beta;
                double arg = std::numbers::pi * cutoff * d;
                double sinc = d == 0 ? 1 : std::sin(arg) / arg;
                row[t] = float(cutoff * sinc * window);
                sum += row[t];
            }
            // Unity gain at every phase, so levels stay exact.
            for (int t = 0; t < taps; ++t)
                row[t] = float(row[t] / sum);
        }
    }

    // Shared between resamplers of the same rates; the last one gone frees it.
    static std::shared_ptr<const Kernel> For(int source, int target)
    {
        static std::mutex mutex;
        static std::map<std::pair<int, int>, std::weak_ptr<const Kernel>> cache;
        std::lock_guard lock(mutex);
        auto& entry = cache[{source, target}];
        auto kernel = entry.lock();
        if (!kernel) {
            kernel = std::make_shared<const Kernel>(source, target);
            entry = kernel;
        }
        return kernel;
    }
};

Resampler::Resampler(int sourceRate, int targetRate)
    : source_(std::uint64_t(sourceRate)), target_(std::uint64_t(targetRate))
{
    if (sourceRate != targetRate) {
        kernel_ = Kernel::For(sourceRate, targetRate);
        // Silence before the first frame, so the first output is centred on it.
        input_.assign(std::size_t(2 * kernel_->half), 0.0f);
        base_ = -kernel_->half;
    }
}

Resampler::~Resampler() = default;

int Resampler::Reach() const
{
    return kernel_ ? kernel_->half : 0;
}

void Resampler::Push(const float* stereo, std::size_t frames)
{
    input_.insert(input_.end(), stereo, stereo + 2 * frames);
    pushed_ += std::int64_t(frames);
}

void Resampler::Finish()
{
    if (finished_)
        return;
    finished_ = true;
    if (!Bypass())
        input_.resize(input_.size() + std::size_t(2 * kernel_->half), 0.0f);
}

std::size_t Resampler::Pull(Frame* out, std::size_t max)
{
    return Produce(max, !out, [out](std::size_t i, float left, float right) {
        out[i] = {ToSample(left), ToSample(right)};
    });
}

std::size_t Resampler::Pull(float* stereo, std::size_t max)
{
    return Produce(max, false, [stereo](std::size_t i, float left, float right) {
        stereo[2 * i] = left;
        stereo[2 * i + 1] = right;
    });
}

template <class Put> std::size_t Resampler::Produce(std::size_t max, bool count, Put&& put)
{
    std::size_t available = input_.size() / 2;
    if (Bypass()) {
        std::size_t n = std::min(max, available);
        for (std::size_t i = 0; !count && i < n; ++i)
            put(i, input_[2 * i], input_[2 * i + 1]);
        input_.erase(input_.begin(), input_.begin() + std::ptrdiff_t(2 * n));
        return n;
    }
    const int half = kernel_->half;
    const std::size_t taps = std::size_t(2 * half);
    // The output ends where the input did: frame k sits at input position k * source / target.
    const std::int64_t total =
        finished_ ? std::int64_t((std::uint64_t(pushed_) * target_ + source_ - 1) / source_) : INT64_MAX;
    const std::int64_t end = base_ + std::int64_t(available);
    std::size_t n = 0;
    while (n < max && produced_ < total && whole_ + half < end) {
        if (!count) {
            double row = double(fraction_) * kPhases / double(target_);
            int r0 = std::min(int(row), kPhases - 1);
            float a = float(row - r0);
            const float* w0 = &kernel_->rows[std::size_t(r0) * taps];
            const float* w1 = w0 + taps;
            const float* x = &input_[std::size_t(2 * (whole_ - half + 1 - base_))];
            float left = 0, right = 0;
            for (std::size_t t = 0; t < taps; ++t) {
                float w = w0[t] + a * (w1[t] - w0[t]);
                left += w * x[2 * t];
                right += w * x[2 * t + 1];
            }
            put(n, left, right);
        }
        ++n;
        ++produced_;
        fraction_ += source_;
        whole_ += std::int64_t(fraction_ / target_);
        fraction_ %= target_;
    }
    // Let go of input that no output needs any more.
    std::int64_t keepFrom = whole_ - half + 1;
    if (keepFrom - base_ > 1024) {
        std::size_t drop = std::size_t(keepFrom - base_);
        input_.erase(input_.begin(), input_.begin() + std::ptrdiff_t(2 * drop));
        base_ = keepFrom;
    }
    return n;
}

} // namespace tirl::audio
