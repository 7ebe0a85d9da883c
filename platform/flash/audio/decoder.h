#pragma once
#include "resampler.h"
#include "ring.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct sf_private_tag;
struct _SDL_AudioStream;

namespace tirl::audio {

// Reads a host sound file with libsndfile and converts it to stereo frames at the device
// rate: channels are mapped first, then the rate is converted. Only regular files are opened, without
// blocking, so a FIFO or a device node can never hang the thread that asks.
class Decoder
{
public:
    // Nothing, and a short reason in `reason`, when the file cannot be read as sound.
    static std::unique_ptr<Decoder> Open(const std::string& hostPath, int deviceRate, std::string& reason);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // Up to max frames into dst; fewer only at the end of the sound or after a read error.
    // Without dst the frames are skipped, faster than reading them.
    std::size_t Read(Frame* dst, std::size_t max);
    // Set once a read failed; the frames before it were delivered.
    const std::string& Error() const { return error_; }
    double DurationSeconds() const { return duration_; }

private:
    Decoder() = default;
    bool Refill();
    void PushDownmixed();

    sf_private_tag* file_ = nullptr;
    _SDL_AudioStream* downmix_ = nullptr; // more than two channels to stereo, at the file's rate
    std::unique_ptr<Resampler> resampler_;
    int channels_ = 0;
    double duration_ = 0;
    bool drained_ = false;
    std::vector<float> source_;
    std::vector<float> stereo_;
    std::string error_;
};

} // namespace tirl::audio
