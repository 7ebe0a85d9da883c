#include "decoder.h"

#include <SDL.h>
#include <sndfile.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tirl::audio {

namespace {

// Source frames per libsndfile read; small chunks keep the buffers small.
constexpr sf_count_t kChunkFrames = 1024;
constexpr int kMaxChannels = 8; // what SDL can mix down to stereo
// Beyond this the resampler's filter grows without need: no real sound file is faster.
constexpr int kMaxRate = 384000;

std::string OpenError(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return "file not found";
    case EACCES:
    case EPERM:
        return "no permission to read the file";
    default:
        return std::strerror(error);
    }
}

std::string SoundFileError(int error)
{
    switch (error) {
    case SF_ERR_UNRECOGNISED_FORMAT:
        return "not a sound format that can be read";
    case SF_ERR_UNSUPPORTED_ENCODING:
        return "unsupported sound encoding";
    case SF_ERR_SYSTEM:
        return std::strerror(errno);
    default:
        return "damaged or cut-off sound file";
    }
}

std::mutex hookMutex;
std::function<void(const std::string&)> openHook;

void RunOpenHook(const std::string& hostPath)
{
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard lock(hookMutex);
        hook = openHook;
    }
    if (hook)
        hook(hostPath);
}

} // namespace

void SetOpenHook(std::function<void(const std::string& hostPath)> hook)
{
    std::lock_guard lock(hookMutex);
    openHook = std::move(hook);
}

std::unique_ptr<Decoder> Decoder::Open(const std::string& hostPath, int deviceRate, std::string& reason)
{
    RunOpenHook(hostPath);
    // O_NONBLOCK: opening a FIFO without a writer must not wait for one.
    int fd = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = OpenError(errno);
        return nullptr;
    }
    struct stat st
    {
    };
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
        reason = S_ISDIR(st.st_mode)    ? "a folder, not a file"
                 : !S_ISREG(st.st_mode) ? "not a regular file"
                                        : "empty file";
        ::close(fd);
        return nullptr;
    }
    int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

    SF_INFO info{};
    SNDFILE* file;
    {
        // libsndfile keeps the error of a failed open in globals: one open at a time.
        static std::mutex openMutex;
        std::lock_guard lock(openMutex);
        file = sf_open_fd(fd, SFM_READ, &info, SF_TRUE); // closes fd, also on failure
        if (!file)
            reason = SoundFileError(sf_error(nullptr));
    }
    if (!file)
        return nullptr;
    std::string unfit;
    if (info.channels < 1 || info.samplerate < 1)
        unfit = "damaged or cut-off sound file";
    else if (info.channels > kMaxChannels)
        unfit = std::to_string(info.channels) + " channels are too many";
    else if (info.samplerate > kMaxRate)
        unfit = "sample rate of " + std::to_string(info.samplerate) + " Hz is too high";
    if (!unfit.empty()) {
        reason = unfit;
        sf_close(file);
        return nullptr;
    }
    SDL_AudioStream* downmix = nullptr;
    if (info.channels > 2) {
        downmix = SDL_NewAudioStream(AUDIO_F32SYS, Uint8(info.channels), info.samplerate, AUDIO_F32SYS, 2,
                                     info.samplerate);
        if (!downmix) {
            reason = std::string("cannot mix the channels down: ") + SDL_GetError();
            sf_close(file);
            return nullptr;
        }
    }
    std::unique_ptr<Decoder> decoder(new Decoder);
    decoder->file_ = file;
    decoder->downmix_ = downmix;
    decoder->resampler_ = std::make_unique<Resampler>(info.samplerate, deviceRate);
    decoder->channels_ = info.channels;
    decoder->sourceRate_ = info.samplerate;
    if (info.frames > 0 && info.frames < SF_COUNT_MAX)
        decoder->duration_ = double(info.frames) / info.samplerate;
    decoder->source_.resize(std::size_t(kChunkFrames) * std::size_t(info.channels));
    decoder->stereo_.resize(std::size_t(kChunkFrames) * 2);
    return decoder;
}

std::unique_ptr<Decoder> Decoder::FromMemory(std::shared_ptr<const std::vector<float>> stereo, int sourceRate,
                                             int deviceRate)
{
    std::unique_ptr<Decoder> decoder(new Decoder);
    decoder->duration_ = double(stereo->size() / 2) / sourceRate;
    decoder->memory_ = std::move(stereo);
    decoder->resampler_ = std::make_unique<Resampler>(sourceRate, deviceRate);
    decoder->channels_ = 2;
    decoder->sourceRate_ = sourceRate;
    return decoder;
}

Decoder::~Decoder()
{
    CloseInput();
}

void Decoder::CloseInput()
{
    if (downmix_)
        SDL_FreeAudioStream(downmix_);
    if (file_)
        sf_close(file_);
    downmix_ = nullptr;
    file_ = nullptr;
    memory_.reset();
}

std::size_t Decoder::Read(Frame* dst, std::size_t max)
{
    std::size_t done = 0;
    while (done < max) {
        std::size_t got = resampler_->Pull(dst ? dst + done : nullptr, max - done);
        done += got;
        if (got != 0)
            continue;
        if (finished_ || (inputDrained_ && holdAtEnd_))
            break;
        if (inputDrained_)
            Finish();
        else
            Refill();
    }
    return done;
}

bool Decoder::Join(std::unique_ptr<Decoder> next)
{
    if (!next || next->sourceRate_ != sourceRate_ || finished_)
        return false;
    CloseInput();
    file_ = std::exchange(next->file_, nullptr);
    downmix_ = std::exchange(next->downmix_, nullptr);
    memory_ = std::move(next->memory_);
    memoryAt_ = 0;
    channels_ = next->channels_;
    source_ = std::move(next->source_);
    stereo_ = std::move(next->stereo_);
    inputDrained_ = false;
    inputFrames_ = 0;
    return true;
}

void Decoder::Finish()
{
    if (finished_)
        return;
    finished_ = true;
    inputDrained_ = true;
    resampler_->Finish();
    CloseInput();
}

void Decoder::Push(const float* stereo, std::size_t frames)
{
    resampler_->Push(stereo, frames);
    inputFrames_ += frames;
    if (capture_)
        capture_->insert(capture_->end(), stereo, stereo + 2 * frames);
}

// Feeds the resampler one chunk of the input; at its end, marks it drained. False when
// nothing more will come.
bool Decoder::Refill()
{
    if (memory_) {
        std::size_t frames =
            std::min<std::size_t>(std::size_t(kChunkFrames), memory_->size() / 2 - memoryAt_);
        Push(memory_->data() + 2 * memoryAt_, frames);
        memoryAt_ += frames;
        if (frames == 0)
            inputDrained_ = true;
        return frames != 0;
    }
    sf_count_t got = sf_readf_float(file_, source_.data(), kChunkFrames);
    if (got <= 0) {
        if (int e = sf_error(file_); e != SF_ERR_NO_ERROR)
            error_ = std::string("read error: ") + sf_error_number(e);
        if (downmix_) {
            SDL_AudioStreamFlush(downmix_);
            PushDownmixed();
        }
        inputDrained_ = true;
        if (!error_.empty())
            Finish();
        return false;
    }
    std::size_t frames = std::size_t(got);
    std::size_t samples = frames * std::size_t(channels_);
    // A float file may hold NaN or infinities; they must not reach the mix.
    for (std::size_t i = 0; i < samples; ++i)
        if (!std::isfinite(source_[i]))
            source_[i] = 0;
    if (channels_ == 1) {
        for (std::size_t i = 0; i < frames; ++i)
            stereo_[2 * i] = stereo_[2 * i + 1] = source_[i];
        Push(stereo_.data(), frames);
    } else if (channels_ == 2) {
        Push(source_.data(), frames);
    } else {
        if (SDL_AudioStreamPut(downmix_, source_.data(), int(samples * sizeof(float))) != 0) {
            error_ = std::string("cannot mix the channels down: ") + SDL_GetError();
            Finish();
            return false;
        }
        PushDownmixed();
    }
    return true;
}

void Decoder::PushDownmixed()
{
    int bytes;
    while ((bytes = SDL_AudioStreamGet(downmix_, stereo_.data(), int(stereo_.size() * sizeof(float)))) > 0)
        Push(stereo_.data(), std::size_t(bytes) / (2 * sizeof(float)));
}

} // namespace tirl::audio
