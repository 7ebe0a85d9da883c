// The resampler in use, on its own: twenty 44.1 kHz stereo streams to 48 kHz in pieces of
// 1024 frames, as the decoders feed it. Its cost in ns per output frame, and its quality
// from its float output (before the 16-bit frames the mixer takes): THD+N of a 15 kHz sine,
// the image of a 21 kHz sine (at 23.1 kHz), the gain at 20 kHz. All tones at 0.5.
#include "flash/audio/resampler.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

using namespace tirl::audio;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kIn = 44100, kOut = 48000, kPiece = 1024;

std::vector<float> Sine(double hz, std::size_t frames)
{
    std::vector<float> stereo(2 * frames);
    for (std::size_t i = 0; i < frames; ++i)
        stereo[2 * i] = stereo[2 * i + 1] = float(0.5 * std::sin(2 * M_PI * hz * double(i) / kIn));
    return stereo;
}

// The whole input through one resampler in pieces, out as float stereo.
std::vector<float> Convert(const std::vector<float>& in)
{
    Resampler resampler(kIn, kOut);
    std::vector<float> out, part(2 * 4096);
    const std::size_t frames = in.size() / 2;
    for (std::size_t at = 0; at <= frames; at += kPiece) {
        if (at < frames)
            resampler.Push(in.data() + 2 * at, std::min<std::size_t>(kPiece, frames - at));
        else
            resampler.Finish();
        while (std::size_t n = resampler.Pull(part.data(), 4096))
            out.insert(out.end(), part.begin(), part.begin() + std::ptrdiff_t(2 * n));
    }
    return out;
}

struct Fit
{
    double amplitude;
    double residualRms;
};

// Least squares of a sine of known frequency on the left channel, away from both ends.
Fit FitSine(const std::vector<float>& stereo, double hz)
{
    const std::size_t frames = stereo.size() / 2, first = frames / 10, last = frames - frames / 10;
    const double w = 2 * M_PI * hz / kOut;
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    for (std::size_t i = first; i < last; ++i) {
        double s = std::sin(w * double(i)), c = std::cos(w * double(i)), y = stereo[2 * i];
        ss += s * s, sc += s * c, cc += c * c, ys += y * s, yc += y * c;
    }
    double det = ss * cc - sc * sc, a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    double sum = 0;
    for (std::size_t i = first; i < last; ++i) {
        double r = stereo[2 * i] - (a * std::sin(w * double(i)) + b * std::cos(w * double(i)));
        sum += r * r;
    }
    return {std::hypot(a, b), std::sqrt(sum / double(last - first))};
}

double Db(double ratio)
{
    return 20 * std::log10(ratio);
}

} // namespace

int main()
{
    // Cost: twenty streams side by side, a piece each in turn, ten seconds of sound.
    {
        constexpr int kStreams = 20;
        const std::size_t frames = 10 * kIn;
        std::vector<float> in = Sine(1000, frames);
        std::vector<std::unique_ptr<Resampler>> streams;
        for (int i = 0; i < kStreams; ++i)
            streams.push_back(std::make_unique<Resampler>(kIn, kOut));
        std::vector<Frame> out(4096);
        std::size_t produced = 0;
        auto t0 = Clock::now();
        for (std::size_t at = 0; at < frames; at += kPiece)
            for (auto& r : streams) {
                r->Push(in.data() + 2 * at, std::min<std::size_t>(kPiece, frames - at));
                while (std::size_t n = r->Pull(out.data(), out.size()))
                    produced += n;
            }
        double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
        std::printf("cost: %.1f ns per output frame (%d stereo streams, %d-frame pieces)\n",
                    ns / double(produced), kStreams, kPiece);
    }
    const std::size_t frames = 2 * kIn;
    Fit thd = FitSine(Convert(Sine(15000, frames)), 15000);
    std::printf("15 kHz THD+N: %.1f dB\n", Db(thd.residualRms / (thd.amplitude / std::sqrt(2.0))));
    Fit image = FitSine(Convert(Sine(21000, frames)), kIn - 21000.0);
    std::printf("image of 21 kHz at 23.1 kHz: %.1f dB\n", Db(image.amplitude / 0.5));
    Fit high = FitSine(Convert(Sine(20000, frames)), 20000);
    std::printf("20 kHz gain: %.2f dB\n", Db(high.amplitude / 0.5));
}
