#pragma once
#include "resampler.h"
#include "ring.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct sf_private_tag;
struct _SDL_AudioStream;

namespace tirl::audio {

// Reads a host sound file with libsndfile and converts it to stereo frames at the device
// rate: channels are mapped first, then the rate is converted. Only regular files are opened, without
// blocking, so a FIFO or a device node can never hang the thread that asks. A file whose open or
// read hangs (a dead network share) holds up the thread that reads it and no other.
//
// A loop is one signal: when the input ends, another decoder's input (the file opened
// again, or the same frames from memory) can be joined on, and the rate conversion goes on
// across the join as if the file were circular.
class Decoder
{
public:
    // Nothing, and a short reason in `reason`, when the file cannot be read as sound.
    static std::unique_ptr<Decoder> Open(const std::string& hostPath, int deviceRate, std::string& reason);
    // Stereo frames at sourceRate held in memory.
    static std::unique_ptr<Decoder> FromMemory(std::shared_ptr<const std::vector<float>> stereo,
                                               int sourceRate, int deviceRate);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // Up to max frames into dst; fewer only at the end of the sound or after a read error.
    // Without dst the frames are skipped, faster than reading them.
    std::size_t Read(Frame* dst, std::size_t max);
    // Set once a read failed; the frames before it were delivered.
    const std::string& Error() const { return error_; }
    double DurationSeconds() const { return duration_; }
    int SourceRate() const { return sourceRate_; }

    // From now on Read stops where the input ends (InputEnded), until Join or Finish.
    void HoldAtEnd() { holdAtEnd_ = true; }
    bool InputEnded() const { return inputDrained_ && !finished_; }
    // Frames of the file's rate that the current input has given.
    std::uint64_t InputFrames() const { return inputFrames_; }
    // Carries on with next's input; false (and nothing changes) when it is of another rate.
    bool Join(std::unique_ptr<Decoder> next);
    // No more input: the last frames come out and the output ends where the input did.
    void Finish();
    // Every frame that goes into the rate conversion is also added here.
    void Capture(std::vector<float>* into) { capture_ = into; }

private:
    Decoder() = default;
    bool Refill();
    void PushDownmixed();
    void Push(const float* stereo, std::size_t frames);
    void CloseInput();

    struct FileInput;
    sf_private_tag* file_ = nullptr;
    std::unique_ptr<FileInput> input_;    // what file_ reads through
    _SDL_AudioStream* downmix_ = nullptr; // more than two channels to stereo, at the file's rate
    std::shared_ptr<const std::vector<float>> memory_;
    std::size_t memoryAt_ = 0;
    std::unique_ptr<Resampler> resampler_;
    int channels_ = 0;
    int sourceRate_ = 0;
    double duration_ = 0;
    bool inputDrained_ = false;
    bool finished_ = false;
    bool holdAtEnd_ = false;
    std::uint64_t inputFrames_ = 0;
    std::vector<float>* capture_ = nullptr;
    std::vector<float> source_;
    std::vector<float> stereo_;
    std::string error_;
};

// Called with the host path before every open, on the thread that opens; for tests that
// need an open to hang. An empty function removes it.
void SetOpenHook(std::function<void(const std::string& hostPath)> hook);

} // namespace tirl::audio
