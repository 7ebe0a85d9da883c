#include "worker.h"

#include <algorithm>
#include <chrono>
#include <malloc.h>
#include <system_error>

namespace tirl::audio {

namespace {

// Half a second from memory covers opening and seeking a file for a new pass many times over.
constexpr double kHeadSeconds = 0.5;
// About a third of a second at 48 kHz: far more than the thread sleeps between top-ups.
constexpr std::size_t kRingFrames = 16384;
constexpr auto kTopUpInterval = std::chrono::milliseconds(20);
constexpr std::size_t kScratchFrames = 4096;

} // namespace

Worker::Worker(int deviceRate, std::atomic<std::uint64_t>& changes)
    : rate_(deviceRate), headFrames_(std::size_t(deviceRate * kHeadSeconds)), changes_(changes),
      scratch_(kScratchFrames)
{
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // Loads then fail at once instead of waiting for a thread that never comes.
    }
}

Worker::~Worker()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

void Worker::Load(std::shared_ptr<Sound> sound)
{
    if (!thread_.joinable()) {
        Fail(*sound, "the decoder thread could not start");
        return;
    }
    Post({std::move(sound), false});
}

void Worker::Retire(std::shared_ptr<Sound> sound)
{
    if (thread_.joinable())
        Post({std::move(sound), true});
}

void Worker::Wake()
{
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    wake_.notify_one();
}

void Worker::Post(Job job)
{
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void Worker::Run()
{
    bool streaming = false;
    for (;;) {
        std::deque<Job> jobs;
        {
            std::unique_lock lock(mutex_);
            auto due = [this] { return stopping_ || woken_ || !jobs_.empty(); };
            if (streaming)
                wake_.wait_for(lock, kTopUpInterval, due);
            else
                wake_.wait(lock, due);
            if (stopping_)
                return;
            woken_ = false;
            jobs.swap(jobs_);
        }
        for (Job& job : jobs) {
            if (job.retire)
                std::erase(streams_, job.sound);
            else if (!job.sound->superseded.load(std::memory_order_relaxed))
                LoadHead(job.sound);
            job.sound.reset();
            // Many loads in a row must not starve what is playing.
            TopUp();
        }
        bool wasStreaming = streaming;
        streaming = TopUp();
        // Decoders and rings of a busy moment go back to the system once all is quiet.
        if (wasStreaming && !streaming)
            malloc_trim(0);
    }
}

void Worker::LoadHead(const std::shared_ptr<Sound>& sound)
{
    std::string reason;
    std::unique_ptr<Decoder> decoder = Decoder::Open(sound->path, rate_, reason);
    if (!decoder) {
        Fail(*sound, reason);
        return;
    }
    sound->head.resize(headFrames_);
    std::size_t n = decoder->Read(sound->head.data(), headFrames_);
    if (!decoder->Error().empty() || n == 0) {
        sound->head.clear();
        sound->head.shrink_to_fit();
        Fail(*sound, n == 0 && decoder->Error().empty() ? "no sound in the file" : decoder->Error());
        return;
    }
    sound->whole = n < headFrames_;
    if (sound->whole) {
        sound->head.resize(n);
        sound->head.shrink_to_fit();
    }
    sound->durationSeconds = decoder->DurationSeconds();
    if (sound->durationSeconds == 0 && sound->whole)
        sound->durationSeconds = double(n) / rate_;
    if (!sound->whole)
        streams_.push_back(sound);
    sound->status.store(SlotStatus::Ready, std::memory_order_release);
    changes_.fetch_add(1, std::memory_order_release);
}

// Every ring gets a little first, then all of them are filled: with many sounds starting
// at once, none waits for all the others to be filled.
bool Worker::TopUp()
{
    bool any = false;
    for (std::size_t fill : {kRingFrames / 4, kRingFrames})
        for (const auto& sound : streams_)
            any |= Service(*sound, fill);
    return any;
}

// Fills one sound's ring up to `fill` frames for the pass the mixer wants. True while it
// wants one.
bool Worker::Service(Sound& sound, std::size_t fill)
{
    std::uint64_t pass = sound.wantedPass.load(std::memory_order_acquire);
    if (pass == 0) {
        // Nothing plays: give back the decoder and the ring until the next trigger.
        sound.decoder.reset();
        sound.ring.reset();
        sound.decoderPass = 0;
        return false;
    }
    if (sound.status.load(std::memory_order_acquire) == SlotStatus::Failed)
        return false;
    if (pass != sound.decoderPass) {
        sound.decoderPass = pass;
        sound.decoderEnded = false;
        // A fresh decoder per pass gives the same frames the head was made from, so the
        // continuation joins the head without a seam.
        std::string reason;
        sound.decoder = Decoder::Open(sound.path, rate_, reason);
        if (!sound.decoder) {
            Fail(sound, "the file can no longer be read: " + reason);
            return false;
        }
        sound.decoder->Read(nullptr, sound.head.size());
        if (!sound.ring)
            sound.ring = std::make_unique<FrameRing>(kRingFrames);
        sound.ring->Reset();
        sound.ringPass.store(pass, std::memory_order_release);
    }
    if (sound.decoderEnded)
        return true;
    const std::size_t keepFree = kRingFrames - fill;
    for (std::size_t free = sound.ring->Free(); free > keepFree;) {
        if (sound.wantedPass.load(std::memory_order_relaxed) != pass)
            break;
        std::size_t want = std::min(free - keepFree, scratch_.size());
        std::size_t got = sound.decoder->Read(scratch_.data(), want);
        sound.ring->Write(scratch_.data(), got);
        free -= got;
        if (got < want) {
            sound.decoderEnded = true;
            if (!sound.decoder->Error().empty())
                Fail(sound, sound.decoder->Error());
            sound.endedPass.store(pass, std::memory_order_release);
            sound.decoder.reset();
            break;
        }
    }
    return true;
}

void Worker::Fail(Sound& sound, const std::string& reason)
{
    if (sound.status.load(std::memory_order_acquire) == SlotStatus::Failed)
        return;
    sound.reason = reason;
    sound.status.store(SlotStatus::Failed, std::memory_order_release);
    changes_.fetch_add(1, std::memory_order_release);
}

} // namespace tirl::audio
