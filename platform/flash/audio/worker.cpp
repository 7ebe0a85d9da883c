#include "worker.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace tirl::audio {

namespace {

// Half a second from memory covers opening and seeking a file for a new play many times over.
constexpr double kHeadSeconds = 0.5;
// About two thirds of a second at 48 kHz: far more than the thread sleeps between top-ups,
// and time enough for a loader on a busy machine to open the file again for a loop's next
// pass, which it is asked for when the ring is full.
constexpr std::size_t kRingFrames = 32768;
constexpr auto kTopUpInterval = std::chrono::milliseconds(20);
// While sounds that can stream are assigned but none does: a loop that comes round again
// without a trigger is found this soon.
constexpr auto kIdleInterval = std::chrono::milliseconds(100);
constexpr std::size_t kScratchFrames = 4096;
// Files that hang each hold one; beyond this, jobs wait for a loader to come free.
constexpr std::size_t kMaxLoaders = 2 * kSlotCount;
// How long a stop waits for threads that are busy before it leaves them to end on their own.
constexpr auto kStopWait = std::chrono::milliseconds(250);

// Never destroyed: a worker left to a thread stuck in a file may leave the list after the
// program's statics are gone.
struct Listed
{
    std::mutex mutex;
    std::vector<Worker*> workers;
};
Listed& Workers()
{
    static Listed* listed = new Listed;
    return *listed;
}

// The streamer's work, and the loaders' opening for a play or a loop's next pass, is small
// but due in time: ahead of the other threads of a busy machine where the system allows it
// (real-time round robin at the lowest priority, else a better nice value); as it was where
// it does not.
void RaisePriority()
{
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_RR);
    if (pthread_setschedparam(pthread_self(), SCHED_RR, &param) == 0)
        return;
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), -10);
}

} // namespace

Worker::Listing::Listing(Worker* w) : worker(w)
{
    std::lock_guard lock(Workers().mutex);
    Workers().workers.push_back(worker);
}

Worker::Listing::~Listing()
{
    std::lock_guard lock(Workers().mutex);
    std::erase(Workers().workers, worker);
}

bool Worker::WaitFilled(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::lock_guard lock(Workers().mutex);
    for (Worker* worker : Workers().workers)
        if (!worker->WaitRound(deadline))
            return false;
    return true;
}

// Until a round that began after the call ends with every ring filled.
bool Worker::WaitRound(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(mutex_);
    if (!streamer_.joinable())
        return true;
    std::uint64_t after = roundsBegun_;
    woken_ = true;
    streamerWake_.notify_one();
    for (;;) {
        // A loader that opens for a stream wakes the streamer when it is done.
        if (!roundDone_.wait_until(lock, deadline, [&] { return stopping_ || roundsDone_ > after; }))
            return false;
        if (stopping_ || filled_)
            return true;
        after = roundsDone_;
    }
}

std::shared_ptr<Worker> Worker::Make(std::shared_ptr<std::atomic<std::uint64_t>> changes,
                                     std::function<void()> changed)
{
    auto worker = std::make_shared<Worker>(std::move(changes), std::move(changed));
    try {
        worker->streamer_ = std::thread([self = worker] {
            self->RunStreamer();
            std::lock_guard lock(self->mutex_);
            self->streamerEnded_ = true;
            self->ended_.notify_all();
        });
    } catch (const std::system_error&) {
        // Loads then fail at once instead of waiting for a thread that never comes.
    }
    return worker;
}

Worker::Worker(std::shared_ptr<std::atomic<std::uint64_t>> changes, std::function<void()> changed)
    : changeCount_(std::move(changes)), changes_(*changeCount_), changed_(std::move(changed)),
      scratch_(kScratchFrames)
{
}

// Runs once every thread has been joined or left to end on its own.
Worker::~Worker() = default;

void Worker::Stop()
{
    std::unique_lock lock(mutex_);
    stopping_ = true;
    loaderWake_.notify_all();
    streamerWake_.notify_one();
    ended_.wait_for(lock, kStopWait, [this] {
        return (streamerEnded_ || !streamer_.joinable()) &&
               std::all_of(loaders_.begin(), loaders_.end(), [](const Loader& l) { return l.ended; });
    });
    // A thread that has not ended is in a file that hangs; it holds its own share of this.
    for (Loader& loader : loaders_)
        loader.ended ? loader.thread.join() : loader.thread.detach();
    if (streamer_.joinable())
        streamerEnded_ ? streamer_.join() : streamer_.detach();
}

void Worker::Load(std::shared_ptr<Sound> sound)
{
    Sound& s = *sound;
    if (!streamer_.joinable() || !Post({std::move(sound), JobKind::Load}))
        Fail(s, "the decoder thread could not start");
}

void Worker::Retire(std::shared_ptr<Sound> sound)
{
    {
        std::lock_guard lock(mutex_);
        streamerJobs_.push_back({std::move(sound), JobKind::Retire});
    }
    streamerWake_.notify_one();
}

void Worker::Wake()
{
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    streamerWake_.notify_one();
}

bool Worker::Post(Job job)
{
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    return WakeLoaders();
}

bool Worker::WakeLoaders()
{
    std::vector<const Sound*> startable;
    for (const Job& job : jobs_)
        if (std::find(busy_.begin(), busy_.end(), job.sound.get()) == busy_.end() &&
            std::find(startable.begin(), startable.end(), job.sound.get()) == startable.end())
            startable.push_back(job.sound.get());
    while (startable.size() > idleLoaders_ + startingLoaders_ && loaders_.size() < kMaxLoaders &&
           !stopping_) {
        Loader& loader = loaders_.emplace_back();
        try {
            loader.thread = std::thread([self = shared_from_this(), &loader] { self->RunLoader(loader); });
        } catch (const std::system_error&) {
            loaders_.pop_back();
            break;
        }
        ++startingLoaders_;
    }
    loaderWake_.notify_all();
    return !loaders_.empty();
}

void Worker::RunLoader(Loader& self)
{
    RaisePriority();
    std::unique_lock lock(mutex_);
    --startingLoaders_;
    while (!stopping_) {
        auto job = std::find_if(jobs_.begin(), jobs_.end(), [this](const Job& j) {
            return std::find(busy_.begin(), busy_.end(), j.sound.get()) == busy_.end();
        });
        if (job == jobs_.end()) {
            ++idleLoaders_;
            loaderWake_.wait(lock);
            --idleLoaders_;
            continue;
        }
        Job taken = std::move(*job);
        jobs_.erase(job);
        const Sound* which = taken.sound.get();
        busy_.push_back(which);
        lock.unlock();
        if (!taken.sound->engine.superseded.load(std::memory_order_relaxed)) {
            if (taken.kind == JobKind::Load)
                LoadHead(taken.sound);
            else
                OpenForPlay(taken.sound, taken.seq, taken.kind == JobKind::Reopen);
            if (changed_)
                changed_();
        }
        taken = {};
        lock.lock();
        std::erase(busy_, which);
    }
    self.ended = true;
    ended_.notify_all();
}

void Worker::LoadHead(const std::shared_ptr<Sound>& sound)
{
    std::string reason;
    std::unique_ptr<Decoder> decoder = Decoder::Open(sound->engine.path, sound->engine.rate, reason);
    if (!decoder) {
        Fail(*sound, reason);
        return;
    }
    Sound::Decoded& loaded = sound->loader;
    const std::size_t headFrames = std::size_t(sound->engine.rate * kHeadSeconds);
    std::vector<float> input;
    decoder->Capture(&input);
    // Up to the end of the input at most, where the resampler holds back what depends on
    // the input that follows: a head that fills up does not, so a play streams on from it
    // whether the file ends there or loops round. A sound whose input ends first is held
    // whole, its last frames included.
    decoder->HoldAtEnd();
    loaded.head.resize(headFrames);
    std::size_t n = decoder->Read(loaded.head.data(), headFrames);
    loaded.whole = n < headFrames;
    if (loaded.whole && decoder->Error().empty()) {
        decoder->Finish();
        for (std::size_t got = 1; got != 0; n += got) {
            loaded.head.resize(n + kScratchFrames);
            got = decoder->Read(loaded.head.data() + n, kScratchFrames);
        }
    }
    if (!decoder->Error().empty() || n == 0) {
        loaded.head.clear();
        loaded.head.shrink_to_fit();
        Fail(*sound, n == 0 && decoder->Error().empty() ? "no sound in the file" : decoder->Error());
        return;
    }
    loaded.sourceRate = decoder->SourceRate();
    loaded.ringFrom = n;
    if (loaded.whole) {
        loaded.head.resize(n);
        loaded.head.shrink_to_fit();
        std::uint64_t frames = decoder->InputFrames();
        loaded.loopsFromHead = loaded.sourceRate == sound->engine.rate;
        if (!loaded.loopsFromHead) {
            input.shrink_to_fit();
            loaded.source = std::make_shared<const std::vector<float>>(std::move(input));
            auto circular = Decoder::FromMemory(loaded.source, loaded.sourceRate, sound->engine.rate);
            loaded.loopHead.resize(headFrames);
            ReadRound(*sound, *circular, loaded.loopHead.data(), headFrames);
            loaded.ringFrom = headFrames;
            // Where a play's frames start to depend on whether a next pass follows.
            auto same = [](const Frame& a, const Frame& b) { return a.left == b.left && a.right == b.right; };
            std::size_t common = std::min(n, headFrames);
            loaded.headJoin =
                std::size_t(std::mismatch(loaded.head.begin(), loaded.head.begin() + std::ptrdiff_t(common),
                                          loaded.loopHead.begin(), same)
                                .first -
                            loaded.head.begin());
        }
        sound->sourceFrames.store(frames, std::memory_order_relaxed);
    }
    loaded.durationSeconds = decoder->DurationSeconds();
    if (loaded.durationSeconds == 0 && loaded.whole)
        loaded.durationSeconds = double(n) / sound->engine.rate;
    if (!loaded.loopsFromHead) {
        std::lock_guard lock(mutex_);
        streamerJobs_.push_back({sound, JobKind::Load});
    }
    sound->status.store(SlotStatus::Ready, std::memory_order_release);
    changes_.fetch_add(1, std::memory_order_release);
}

void Worker::OpenForPlay(const std::shared_ptr<Sound>& sound, std::uint64_t seq, bool again)
{
    std::string reason;
    std::unique_ptr<Decoder> decoder = Decoder::Open(sound->engine.path, sound->engine.rate, reason);
    std::size_t skipped = 0;
    if (decoder && !again) {
        decoder->HoldAtEnd();
        skipped = decoder->Read(nullptr, sound->loader.ringFrom);
    }
    {
        std::lock_guard lock(mutex_);
        if (seq == sound->handover.requestSeq) {
            sound->handover.opened = std::move(decoder);
            sound->handover.openError = reason;
            sound->handover.openedFrames = skipped;
            sound->handover.openedSeq = seq;
        }
        woken_ = true;
    }
    streamerWake_.notify_one();
}

// Reads a sound held in memory as the circular signal of a loop.
std::size_t Worker::ReadRound(const Sound& sound, Decoder& decoder, Frame* dst, std::size_t frames)
{
    decoder.HoldAtEnd();
    std::size_t got = 0;
    while (got < frames) {
        got += decoder.Read(dst ? dst + got : nullptr, frames - got);
        if (got < frames &&
            !(decoder.InputEnded() && decoder.Join(Decoder::FromMemory(
                                          sound.loader.source, sound.loader.sourceRate, sound.engine.rate))))
            break;
    }
    return got;
}

void Worker::AskLoader(const std::shared_ptr<Sound>& sound, JobKind kind)
{
    Sound& s = *sound;
    std::lock_guard lock(mutex_);
    s.handover.opened.reset();
    s.handover.openError.clear();
    jobs_.push_back({sound, kind, ++s.handover.requestSeq});
    WakeLoaders();
}

bool Worker::Request(const std::shared_ptr<Sound>& sound, JobKind kind, std::unique_ptr<Decoder>& decoder,
                     std::string& reason, std::size_t& skipped)
{
    Sound& s = *sound;
    if (s.loader.source) {
        // From memory: nothing to open, nothing that can hang.
        decoder = Decoder::FromMemory(s.loader.source, s.loader.sourceRate, s.engine.rate);
        decoder->HoldAtEnd();
        if (kind == JobKind::Open)
            skipped = ReadRound(s, *decoder, nullptr, s.loader.ringFrom);
        return true;
    }
    std::lock_guard lock(mutex_);
    if (s.handover.openedSeq == s.handover.requestSeq && s.handover.requestSeq != 0 &&
        (s.handover.opened || !s.handover.openError.empty())) {
        decoder = std::move(s.handover.opened);
        reason = std::exchange(s.handover.openError, {});
        skipped = s.handover.openedFrames;
        return true;
    }
    return false;
}

bool Worker::TopUp(bool& filled)
{
    bool any = false;
    // Every ring gets a little first, then all of them are filled: with many sounds starting
    // at once, none waits for all the others to be filled.
    for (std::size_t fill : {kRingFrames / 16, kRingFrames / 4, kRingFrames})
        for (const auto& sound : streams_)
            any |= Service(sound, fill);
    filled = std::all_of(streams_.begin(), streams_.end(), [](const auto& sound) { return Filled(*sound); });
    return any;
}

// Whether the sound's ring holds all it can for the play the mixer wants.
bool Worker::Filled(const Sound& s)
{
    const std::uint64_t play = s.mixer.wantedPlay.load(std::memory_order_acquire);
    if (play == 0 || s.status.load(std::memory_order_acquire) == SlotStatus::Failed)
        return true;
    if (play != s.streamer.decoderPlay || s.streamer.awaitingSource)
        return false;
    return s.streamer.decoderEnded || s.streamer.ring->Free() == 0;
}

void Worker::RunStreamer()
{
    pthread_setname_np(pthread_self(), "tirl-stream");
    RaisePriority();
    bool streaming = false;
    for (;;) {
        std::vector<Job> jobs;
        {
            std::unique_lock lock(mutex_);
            auto due = [this] { return stopping_ || woken_ || !streamerJobs_.empty(); };
            if (streaming)
                streamerWake_.wait_for(lock, kTopUpInterval, due);
            else if (!streams_.empty())
                streamerWake_.wait_for(lock, kIdleInterval, due);
            else
                streamerWake_.wait(lock, due);
            if (stopping_) {
                roundDone_.notify_all();
                return;
            }
            woken_ = false;
            jobs.swap(streamerJobs_);
            ++roundsBegun_;
        }
        for (Job& job : jobs) {
            if (job.kind == JobKind::Retire)
                std::erase(streams_, job.sound);
            else if (!job.sound->engine.superseded.load(std::memory_order_relaxed))
                streams_.push_back(std::move(job.sound));
        }
        bool wasStreaming = streaming;
        bool filled = true;
        streaming = TopUp(filled);
        {
            std::lock_guard lock(mutex_);
            roundsDone_ = roundsBegun_;
            filled_ = filled;
        }
        roundDone_.notify_all();
        // Decoders and rings of a busy moment go back to the system once all is quiet.
        if (wasStreaming && !streaming)
            malloc_trim(0);
    }
}

// Fills one sound's ring up to `fill` frames for the play the mixer wants. True while it
// wants one.
bool Worker::Service(const std::shared_ptr<Sound>& sound, std::size_t fill)
{
    Sound& s = *sound;
    const std::uint64_t play = s.mixer.wantedPlay.load(std::memory_order_acquire);
    if (play == 0) {
        GiveBack(s);
        return false;
    }
    if (s.status.load(std::memory_order_acquire) == SlotStatus::Failed)
        return false;
    if (play != s.streamer.decoderPlay) {
        if (Opened opened = StartPlay(sound, play); opened != Opened::Yes)
            return opened == Opened::NotYet; // still opening; the head plays meanwhile
    }
    if (s.streamer.decoderEnded)
        return true;
    if (s.streamer.awaitingSource) {
        if (Opened opened = JoinNextPass(sound); opened != Opened::Yes)
            return opened == Opened::NotYet;
    }
    FillRing(sound, play, fill);
    return true;
}

// Nothing plays: the decoder and the ring go back until the next trigger.
void Worker::GiveBack(Sound& s)
{
    s.streamer.decoder.reset();
    s.streamer.ring.reset();
    s.streamer.decoderPlay = 0;
    s.streamer.awaitingSource = false;
}

// Takes the decoder for a new play, asking a loader for it first, and names the play in the
// ring from where the head leaves off.
Worker::Opened Worker::StartPlay(const std::shared_ptr<Sound>& sound, std::uint64_t play)
{
    Sound& s = *sound;
    if (s.streamer.pendingPlay != play && !s.loader.source) {
        s.streamer.pendingPlay = play;
        AskLoader(sound, JobKind::Open);
    }
    std::unique_ptr<Decoder> decoder;
    std::size_t skipped = 0;
    const Opened opened = Collect(sound, JobKind::Open, decoder, skipped);
    if (opened == Opened::NotYet)
        return opened;
    s.streamer.pendingPlay = 0;
    if (opened == Opened::Failed)
        return opened;
    s.streamer.decoder = std::move(decoder);
    s.streamer.decoderPlay = play;
    s.streamer.decoderEnded = false;
    s.streamer.awaitingSource = false;
    s.streamer.streamed = skipped;
    if (!s.streamer.ring)
        s.streamer.ring = std::make_unique<FrameRing>(kRingFrames);
    s.streamer.ring->Reset();
    if (skipped < s.loader.ringFrom) {
        // The file is shorter now than its head: the play ends where its data does.
        s.streamer.decoder->Finish();
        s.streamer.streamed += s.streamer.decoder->Read(nullptr, s.loader.ringFrom);
        EndStream(s, play);
    }
    s.streamer.ringPlay.store(play, std::memory_order_release);
    return Opened::Yes;
}

// The file opened again for a loop's next pass, once a loader has it, goes on from the pass
// that ended.
Worker::Opened Worker::JoinNextPass(const std::shared_ptr<Sound>& sound)
{
    Sound& s = *sound;
    std::unique_ptr<Decoder> next;
    std::size_t skipped = 0;
    const Opened opened = Collect(sound, JobKind::Reopen, next, skipped);
    if (opened == Opened::NotYet)
        return opened;
    s.streamer.awaitingSource = false;
    if (opened == Opened::Failed)
        return opened;
    if (!s.streamer.decoder->Join(std::move(next)))
        s.streamer.decoder->Finish(); // the file changed its rate: this pass is the last
    return Opened::Yes;
}

Worker::Opened Worker::Collect(const std::shared_ptr<Sound>& sound, JobKind kind,
                               std::unique_ptr<Decoder>& decoder, std::size_t& skipped)
{
    std::string reason;
    if (!Request(sound, kind, decoder, reason, skipped))
        return Opened::NotYet;
    if (!decoder) {
        Fail(*sound, "the file can no longer be read: " + reason);
        return Opened::Failed;
    }
    return Opened::Yes;
}

// Decodes into the ring until it holds `fill` frames, across the passes of a loop, while the
// mixer still wants the play.
void Worker::FillRing(const std::shared_ptr<Sound>& sound, std::uint64_t play, std::size_t fill)
{
    Sound& s = *sound;
    const std::size_t keepFree = kRingFrames - fill;
    for (std::size_t free = s.streamer.ring->Free(); free > keepFree;) {
        if (s.mixer.wantedPlay.load(std::memory_order_relaxed) != play)
            break;
        std::size_t want = std::min(free - keepFree, scratch_.size());
        std::size_t got = s.streamer.decoder->Read(scratch_.data(), want);
        s.streamer.ring->Write(scratch_.data(), got);
        s.streamer.streamed += got;
        free -= got;
        if (got == want)
            continue;
        if (s.streamer.decoder->InputEnded()) {
            if (EndPass(sound))
                continue;
            break;
        }
        if (!s.streamer.decoder->Error().empty())
            Fail(s, s.streamer.decoder->Error());
        EndStream(s, play);
        break;
    }
}

// The end of a pass at the file's rate: loop on, or let the play end here. True when decoding
// goes on at once, false while the next pass waits for a loader.
bool Worker::EndPass(const std::shared_ptr<Sound>& sound)
{
    Sound& s = *sound;
    std::uint64_t frames = s.streamer.decoder->InputFrames();
    std::uint64_t known = s.sourceFrames.load(std::memory_order_relaxed);
    if (known == 0)
        s.sourceFrames.store(known = frames, std::memory_order_release);
    if (frames < known || !s.mixer.looping.load(std::memory_order_relaxed)) {
        // Cut while it plays, or the last pass: it ends where the data ends.
        s.streamer.decoder->Finish();
        return true;
    }
    if (s.loader.source) {
        std::unique_ptr<Decoder> next;
        std::string reason;
        std::size_t skipped = 0;
        Request(sound, JobKind::Reopen, next, reason, skipped);
        s.streamer.decoder->Join(std::move(next));
        return true;
    }
    AskLoader(sound, JobKind::Reopen);
    s.streamer.awaitingSource = true;
    return false;
}

// The play's last frame is in the ring: the mixer learns where it ends.
void Worker::EndStream(Sound& s, std::uint64_t play)
{
    s.streamer.decoderEnded = true;
    s.streamer.endAt.store(s.streamer.streamed, std::memory_order_relaxed);
    s.streamer.endedPlay.store(play, std::memory_order_release);
    s.streamer.decoder.reset();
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
