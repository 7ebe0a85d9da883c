#pragma once
#include "sound.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tirl::audio {

// The engine's decoding, on threads of its own. Loaders open files: they decode the head of
// each assigned file and open the file again for every play and every further pass of a
// loop. The streamer keeps the rings of playing sounds filled from decoders the loaders
// opened and never opens a file itself, so a file whose open hangs (a slow or network disk)
// holds up only its own sound: the other loaders go on with the others. The streamer
// sleeps while nothing streams and wakes every few milliseconds while something does.
//
// Loaders start as jobs come: every sound can have one at work, one job at a time, so a
// file that hangs keeps one thread and no other sound waits for it. The threads share the
// worker: one stuck in a file when the worker stops is left to end on its own, and nothing
// it touches goes away under it.
class Worker : public std::enable_shared_from_this<Worker>
{
public:
    // `changed` is called on a loader thread after each of its jobs.
    static std::shared_ptr<Worker> Make(std::shared_ptr<std::atomic<std::uint64_t>> changes,
                                        std::function<void()> changed);
    Worker(std::shared_ptr<std::atomic<std::uint64_t>> changes, std::function<void()> changed);
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Ends the threads; returns at once for those that a file holds up.
    void Stop();

    // Decodes the sound's head for its rate, then marks it Ready or Failed.
    void Load(std::shared_ptr<Sound> sound);
    // The sound left its slot; the threads let it go (and close its file there).
    void Retire(std::shared_ptr<Sound> sound);
    // A sound started streaming.
    void Wake();

    // For tests that play a stand-in device by hand: waits until the streaming thread of
    // every worker has gone round after the call and found each ring that plays filled (or
    // waiting for nothing), so that what the device takes next cannot run short for want
    // of the machine's speed. False when the limit passed first.
    static bool WaitFilled(std::chrono::milliseconds limit);

private:
    enum class JobKind
    {
        Load,
        Open,   // a decoder for a new play, moved on to where the ring takes over
        Reopen, // the file again, for the next pass of a loop
        Retire
    };
    struct Job
    {
        std::shared_ptr<Sound> sound;
        JobKind kind;
        std::uint64_t seq = 0;
    };

    struct Loader
    {
        std::thread thread;
        bool ended = false;
    };

    void RunLoader(Loader& self);
    void RunStreamer();
    // With mutex_ held: wakes the loaders and starts more if jobs are left for none. False
    // when no loader exists.
    bool WakeLoaders();
    bool Post(Job job);
    void LoadHead(const std::shared_ptr<Sound>& sound);
    void OpenForPlay(const std::shared_ptr<Sound>& sound, std::uint64_t seq, bool again);
    // Hands the opening of a file to a loader thread; Request() collects what it opened.
    void AskLoader(const std::shared_ptr<Sound>& sound, JobKind kind);
    // Asks the loader for a decoder; true once it has come, in `decoder` (none: `reason`).
    bool Request(const std::shared_ptr<Sound>& sound, JobKind kind, std::unique_ptr<Decoder>& decoder,
                 std::string& reason, std::size_t& skipped);
    static std::size_t ReadRound(const Sound& sound, Decoder& decoder, Frame* dst, std::size_t frames);
    bool TopUp(bool& filled);
    bool Service(const std::shared_ptr<Sound>& sound, std::size_t fill);
    // Whether the decoder asked of a loader has come; Failed fails the sound as well.
    enum class Opened
    {
        Yes,
        NotYet,
        Failed
    };
    void GiveBack(Sound& sound);
    Opened StartPlay(const std::shared_ptr<Sound>& sound, std::uint64_t play);
    Opened JoinNextPass(const std::shared_ptr<Sound>& sound);
    // Request() for a new play or the next pass; a decoder that could not be opened fails the sound.
    Opened Collect(const std::shared_ptr<Sound>& sound, JobKind kind, std::unique_ptr<Decoder>& decoder,
                   std::size_t& skipped);
    void FillRing(const std::shared_ptr<Sound>& sound, std::uint64_t play, std::size_t fill);
    bool EndPass(const std::shared_ptr<Sound>& sound);
    void EndStream(Sound& sound, std::uint64_t play);
    static bool Filled(const Sound& sound);
    bool WaitRound(std::chrono::steady_clock::time_point deadline);
    void Fail(Sound& sound, const std::string& reason);

    const std::shared_ptr<std::atomic<std::uint64_t>> changeCount_;
    std::atomic<std::uint64_t>& changes_;
    const std::function<void()> changed_;

    std::mutex mutex_;
    std::condition_variable loaderWake_;
    std::condition_variable streamerWake_;
    std::deque<Job> jobs_;          // for the loader
    std::vector<Job> streamerJobs_; // new streams and retirements, for the streamer
    bool woken_ = false;
    bool stopping_ = false;
    // Rounds of the streamer, for WaitFilled: begun, ended, and whether the last one ended
    // with every ring filled.
    std::condition_variable roundDone_;
    std::uint64_t roundsBegun_ = 0;
    std::uint64_t roundsDone_ = 0;
    bool filled_ = true;

    // Streamer only.
    std::vector<std::shared_ptr<Sound>> streams_;
    std::vector<Frame> scratch_;

    // Loaders, the sounds they work on, and those waiting for a job.
    std::list<Loader> loaders_;
    std::vector<const Sound*> busy_;
    std::size_t idleLoaders_ = 0;
    std::size_t startingLoaders_ = 0;
    std::thread streamer_;

    // Lists the worker for WaitFilled while it lives.
    struct Listing
    {
        explicit Listing(Worker* worker);
        ~Listing();
        Worker* worker;
    };
    Listing listing_{this};
    bool streamerEnded_ = false;
    std::condition_variable ended_;
};

} // namespace tirl::audio
