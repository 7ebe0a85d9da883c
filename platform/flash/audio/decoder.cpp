/*
 * Decodes a sound file or an in-memory stereo buffer into frames at the device rate. Open hands
 * libsndfile a virtual file whose header parse is served only from bytes fetched beforehand. Reads
 * the parse wanted but could not find are fetched and the parse runs again; after that, reads go
 * straight to the descriptor. Refill turns each decoded chunk into stereo (mono doubled, more than
 * two channels mixed down by an SDL audio stream) and pushes it into the Resampler, which Read
 * drains. Join swaps in the next input of the same source rate while the resampler carries on.
 */
#include "decoder.h"

#include <SDL.h>
#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tirl::audio {

namespace {

// Source frames per libsndfile read; small chunks keep the buffers small.
constexpr sf_count_t kChunkFrames = 1024;
constexpr int kMaxChannels = 8; // what SDL can mix down to stereo
// Beyond this the resampler's filter grows without need: no real sound file is faster.
constexpr int kMaxRate = 384000;
// What a header parse gets to start with, and how often it may ask for more.
constexpr sf_count_t kFirstRead = 64 * 1024;
// The attempt counter runs from 0 to kMaxParses inclusive, so a header gets at most kMaxParses + 1
// parses.
constexpr int kMaxParses = 8;
// Caps how far each re-fetch grows: 64 KiB becomes 256 KiB, 1 MiB, 4 MiB, then 16 MiB and stays
// there.
constexpr sf_count_t kMostRead = 16 * 1024 * 1024;

// Plain words for the common errno values of open; any other code gets the system's own text.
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

// Any libsndfile code not listed here, including unknown ones, is reported as a damaged file;
// SF_ERR_SYSTEM reads the current errno.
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

// The hook is copied under the lock and called outside it, so a hook that calls SetOpenHook does
// not deadlock, and a replacement made meanwhile does not destroy the function while it runs.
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

// The file as libsndfile sees it. While a header is parsed, reads are served from bytes
// fetched beforehand and what is missing is only noted; afterwards they go to the file.
struct Decoder::FileInput
{
    // Owns the descriptor and closes it in the destructor; copying is deleted so it is closed
    // exactly once.
    FileInput(int descriptor, sf_count_t bytes) : fd(descriptor), size(bytes) {}
    ~FileInput() { ::close(fd); }
    FileInput(const FileInput&) = delete;
    FileInput& operator=(const FileInput&) = delete;

    struct Range
    {
        sf_count_t at;
        std::string bytes;
    };

    // Reads the bytes from the file into the ones kept for a parse.
    void Fetch(sf_count_t at, sf_count_t length)
    {
        // A fetch that starts at or past the known end keeps nothing.
        length = std::min(length, end - at);
        if (length <= 0)
            return;
        std::string bytes(std::size_t(length), '\0');
        sf_count_t got = ReadFile(bytes.data(), at, length);
        bytes.resize(std::size_t(got));
        // Example: the file was 100 bytes at fstat but pread stops at 60 without error, so end
        // becomes 60 and later reads stop there.
        if (got < length && error == 0)
            end = at + got; // the file is shorter than it said
        kept.push_back({at, std::move(bytes)});
    }

    // Called once the header is parsed: the kept bytes are freed and every later Read goes to the
    // file at pos.
    void Direct()
    {
        direct = true;
        kept.clear();
        kept.shrink_to_fit();
    }

    // Loops pread until length bytes arrive, retrying EINTR; stops at end of file or on an error,
    // whose errno is kept in error. Returns the bytes actually read.
    sf_count_t ReadFile(char* dst, sf_count_t at, sf_count_t length)
    {
        sf_count_t got = 0;
        while (got < length) {
            ssize_t n = ::pread(fd, dst + got, std::size_t(length - got), off_t(at + got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                error = errno;
            if (n <= 0)
                break;
            got += n;
        }
        return got;
    }

    sf_count_t Read(char* dst, sf_count_t length)
    {
        length = std::max<sf_count_t>(0, std::min(length, end - pos));
        sf_count_t got = 0;
        if (direct) {
            got = ReadFile(dst, pos, length);
        } else {
            // Copies from whichever kept range covers the current position; the first uncovered
            // position is noted as a miss with the rest of the length, and the read comes back
            // short.
            while (got < length) {
                auto in = std::find_if(kept.begin(), kept.end(), [&](const Range& r) {
                    return r.at <= pos + got && pos + got < r.at + sf_count_t(r.bytes.size());
                });
                if (in == kept.end()) {
                    misses.emplace_back(pos + got, length - got);
                    break;
                }
                // Example: a range at 100 holding 50 bytes and a position of 120 gives from = 20
                // and at most 30 bytes copied.
                sf_count_t from = pos + got - in->at;
                sf_count_t n = std::min(length - got, sf_count_t(in->bytes.size()) - from);
                std::memcpy(dst + got, in->bytes.data() + from, std::size_t(n));
                got += n;
            }
        }
        pos += got;
        return got;
    }

    static sf_count_t Length(void* self) { return static_cast<FileInput*>(self)->size; }
    static sf_count_t Seek(sf_count_t offset, int whence, void* self)
    {
        auto* in = static_cast<FileInput*>(self);
        // SEEK_SET uses base 0; a negative result clamps to 0, and a position past the end makes
        // Read return 0.
        sf_count_t base = whence == SEEK_CUR ? in->pos : whence == SEEK_END ? in->size : 0;
        in->pos = std::max<sf_count_t>(0, base + offset);
        return in->pos;
    }
    static sf_count_t ReadBytes(void* dst, sf_count_t count, void* self)
    {
        return static_cast<FileInput*>(self)->Read(static_cast<char*>(dst), count);
    }
    static sf_count_t Tell(void* self) { return static_cast<FileInput*>(self)->pos; }
    // The write callback is null, so the file can only be opened for reading.
    static inline SF_VIRTUAL_IO io = {&Length, &Seek, &ReadBytes, nullptr, &Tell};

    const int fd;
    const sf_count_t size;
    sf_count_t end = size; // where the file's bytes end, as far as is known
    sf_count_t pos = 0;
    bool direct = false;
    int error = 0; // errno of a failed read
    std::vector<Range> kept;
    // Offset and length of each read a parse asked for and did not find; cleared before each
    // parse.
    std::vector<std::pair<sf_count_t, sf_count_t>> misses;
};

// On failure returns null with reason set to a message fit for the user.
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
    // The file is known to be regular now, so blocking is turned back on for the reads that
    // follow.
    int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

    auto input = std::make_unique<FileInput>(fd, sf_count_t(st.st_size));
    SF_INFO info{};
    SNDFILE* file = nullptr;
    // libsndfile keeps the error of a failed open in globals, so opens take turns; but the
    // header is parsed from bytes read beforehand, so a read that hangs holds up only this
    // thread. Bytes the parse wanted and did not find are read, and the parse runs again.
    sf_count_t more = kFirstRead;
    input->Fetch(0, more);
    for (int attempt = 0;; ++attempt) {
        // Each parse starts from offset 0 with no misses.
        input->misses.clear();
        input->pos = 0;
        {
            static std::mutex openMutex;
            std::lock_guard lock(openMutex);
            file = sf_open_virtual(&FileInput::io, SFM_READ, &info, input.get());
            // A failure that came with misses may only be a lack of bytes, so its reason is left
            // for the retry to decide.
            if (!file && input->misses.empty())
                reason = SoundFileError(sf_error(nullptr));
        }
        // Without misses the parse saw every byte it asked for, so its result stands, success or
        // failure.
        if (input->misses.empty())
            break;
        if (file)
            sf_close(file);
        file = nullptr;
        // A read error, or the last allowed parse still missing bytes, ends the attempts with the
        // open failed.
        if (input->error != 0 || attempt == kMaxParses) {
            reason = input->error != 0 ? OpenError(input->error) : "damaged or cut-off sound file";
            break;
        }
        more = std::min(more * 4, kMostRead);
        // Example: on the second retry a 12-byte miss at 200000 fetches 1 MiB from 200000, clamped
        // to the known end.
        for (auto [at, length] : std::vector(input->misses))
            input->Fetch(at, std::max(length, more));
    }
    if (!file)
        return nullptr;
    input->Direct();
    std::string unfit;
    // Zero channels or rate would break the buffer sizes and the division for the duration below.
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
    // Only files with more than two channels get a stream, converting float frames to stereo at
    // the same rate.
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
    decoder->input_ = std::move(input);
    decoder->downmix_ = downmix;
    decoder->resampler_ = std::make_unique<Resampler>(info.samplerate, deviceRate);
    decoder->channels_ = info.channels;
    decoder->sourceRate_ = info.samplerate;
    // Duration stays unset when libsndfile does not know the frame count.
    if (info.frames > 0 && info.frames < SF_COUNT_MAX)
        decoder->duration_ = double(info.frames) / info.samplerate;
    // One chunk's room each: kChunkFrames frames of the file's channels, and the same frames as
    // stereo.
    decoder->source_.resize(std::size_t(kChunkFrames) * std::size_t(info.channels));
    decoder->stereo_.resize(std::size_t(kChunkFrames) * 2);
    return decoder;
}

// stereo holds interleaved left and right floats; size / 2 frames, a trailing odd float ignored.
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

// Releases every input; used by the destructor, Finish and Join, so each handle is cleared after
// freeing to keep a second call harmless.
void Decoder::CloseInput()
{
    if (downmix_)
        SDL_FreeAudioStream(downmix_);
    if (file_)
        sf_close(file_);
    downmix_ = nullptr;
    file_ = nullptr;
    input_.reset();
    memory_.reset();
}

// Fills dst with up to max frames and returns fewer only when the input has ended.
std::size_t Decoder::Read(Frame* dst, std::size_t max)
{
    std::size_t done = 0;
    while (done < max) {
        std::size_t got = resampler_->Pull(dst ? dst + done : nullptr, max - done);
        done += got;
        if (got != 0)
            continue;
        // With holdAtEnd_ a drained input is not flushed, so a Join can continue the sound without
        // the resampler's tail in between.
        if (finished_ || (inputDrained_ && holdAtEnd_))
            break;
        if (inputDrained_)
            Finish();
        else
            Refill();
    }
    return done;
}

// Needs the same source rate because the resampler and its state are kept; not possible after
// Finish. next keeps only null handles, so its destruction frees nothing taken over.
bool Decoder::Join(std::unique_ptr<Decoder> next)
{
    if (!next || next->sourceRate_ != sourceRate_ || finished_)
        return false;
    CloseInput();
    file_ = std::exchange(next->file_, nullptr);
    input_ = std::move(next->input_);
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

// Runs once: flushes the resampler's tail and closes the input.
void Decoder::Finish()
{
    if (finished_)
        return;
    finished_ = true;
    inputDrained_ = true;
    resampler_->Finish();
    CloseInput();
}

// Every frame given to the resampler is counted and, when capture_ is set, copied there as well.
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
        // Example: 2500 frames go out as 1024, 1024 and 452; the next call pushes 0 and marks the
        // input drained.
        if (frames == 0)
            inputDrained_ = true;
        return frames != 0;
    }
    sf_count_t got = sf_readf_float(file_, source_.data(), kChunkFrames);
    if (got <= 0) {
        if (int e = sf_error(file_); e != SF_ERR_NO_ERROR)
            error_ = std::string("read error: ") + sf_error_number(e);
        else if (input_ && input_->error != 0)
            error_ = std::string("read error: ") + std::strerror(input_->error);
        // Frames still held by the downmix stream are flushed out before the input counts as
        // drained.
        if (downmix_) {
            SDL_AudioStreamFlush(downmix_);
            PushDownmixed();
        }
        inputDrained_ = true;
        // A read error ends decoding at once; a clean end only marks the input drained, and Read
        // finishes once the resampler is empty.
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

// Takes mixed frames out in pieces the size of stereo_; each frame is two floats, so bytes / 8
// frames per piece.
void Decoder::PushDownmixed()
{
    int bytes;
    while ((bytes = SDL_AudioStreamGet(downmix_, stereo_.data(), int(stereo_.size() * sizeof(float)))) > 0)
        Push(stereo_.data(), std::size_t(bytes) / (2 * sizeof(float)));
}

} // namespace tirl::audio
