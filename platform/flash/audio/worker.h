#pragma once
#include "sound.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tirl::audio {

// The engine's decoder thread: decodes the head of each assigned file and keeps the rings
// of playing sounds filled. It sleeps while nothing streams and wakes every few
// milliseconds while something does.
class Worker
{
public:
    Worker(int deviceRate, std::atomic<std::uint64_t>& changes);
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Decodes the sound's head, then marks it Ready or Failed.
    void Load(std::shared_ptr<Sound> sound);
    // The sound left its slot; the thread lets it go (and closes its file there).
    void Retire(std::shared_ptr<Sound> sound);
    // A sound started streaming.
    void Wake();

private:
    struct Job
    {
        std::shared_ptr<Sound> sound;
        bool retire;
    };

    void Run();
    void Post(Job job);
    void LoadHead(const std::shared_ptr<Sound>& sound);
    bool TopUp();
    bool Service(Sound& sound, std::size_t fill);
    void Fail(Sound& sound, const std::string& reason);

    const int rate_;
    const std::size_t headFrames_;
    std::atomic<std::uint64_t>& changes_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool woken_ = false;
    bool stopping_ = false;

    // Thread only.
    std::vector<std::shared_ptr<Sound>> streams_;
    std::vector<Frame> scratch_;

    std::thread thread_;
};

} // namespace tirl::audio
