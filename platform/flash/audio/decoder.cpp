#include "decoder.h"

#include <SDL.h>
#include <sndfile.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

} // namespace

std::unique_ptr<Decoder> Decoder::Open(const std::string& hostPath, int deviceRate, std::string& reason)
{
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
    SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_TRUE); // closes fd, also on failure
    if (!file) {
        reason = SoundFileError(sf_error(nullptr));
        return nullptr;
    }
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
    if (info.frames > 0 && info.frames < SF_COUNT_MAX)
        decoder->duration_ = double(info.frames) / info.samplerate;
    decoder->source_.resize(std::size_t(kChunkFrames) * std::size_t(info.channels));
    decoder->stereo_.resize(std::size_t(kChunkFrames) * 2);
    return decoder;
}

Decoder::~Decoder()
{
    if (downmix_)
        SDL_FreeAudioStream(downmix_);
    if (file_)
        sf_close(file_);
}

std::size_t Decoder::Read(Frame* dst, std::size_t max)
{
    std::size_t done = 0;
    while (done < max) {
        std::size_t got = resampler_->Pull(dst ? dst + done : nullptr, max - done);
        done += got;
        if (got == 0 && (drained_ || !Refill()))
            break;
    }
    return done;
}

// Feeds the resampler one chunk of the file; at its end, finishes it. False when nothing
// more will come.
bool Decoder::Refill()
{
    sf_count_t got = sf_readf_float(file_, source_.data(), kChunkFrames);
    if (got <= 0) {
        if (int e = sf_error(file_); e != SF_ERR_NO_ERROR)
            error_ = std::string("read error: ") + sf_error_number(e);
        if (downmix_) {
            SDL_AudioStreamFlush(downmix_);
            PushDownmixed();
        }
        resampler_->Finish();
        drained_ = true;
        return true; // the resampler may still hold frames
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
        resampler_->Push(stereo_.data(), frames);
    } else if (channels_ == 2) {
        resampler_->Push(source_.data(), frames);
    } else {
        if (SDL_AudioStreamPut(downmix_, source_.data(), int(samples * sizeof(float))) != 0) {
            error_ = std::string("cannot mix the channels down: ") + SDL_GetError();
            resampler_->Finish();
            drained_ = true;
            return true;
        }
        PushDownmixed();
    }
    return true;
}

void Decoder::PushDownmixed()
{
    int bytes;
    while ((bytes = SDL_AudioStreamGet(downmix_, stereo_.data(), int(stereo_.size() * sizeof(float)))) > 0)
        resampler_->Push(stereo_.data(), std::size_t(bytes) / (2 * sizeof(float)));
}

} // namespace tirl::audio
