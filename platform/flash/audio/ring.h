#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tirl::audio {

// One stereo frame of decoded sound at the device rate. Sixteen bits keep the part of
// every assigned file that waits in memory small.
struct Frame
{
    std::int16_t left;
    std::int16_t right;
};

// A fixed ring of frames between one producer (the streaming thread) and one consumer (the
// mixer), without locks: each side advances its own counter and publishes it. The mixer
// consumes on two threads: in the audio callback, and on the GUI thread when a voice that
// stops takes its fade-out from the ring (Mixer::Release). That one holds the callback off
// with the device's lock (or runs while no device is open), so the two never consume at once
// and the lock orders what one consumed before the other reads its counter.
class FrameRing
{
public:
    // capacity must be a power of two
    explicit FrameRing(std::size_t capacity) : frames_(new Frame[capacity]), mask_(capacity - 1) {}

    // Producer only, while the consumer is known not to read (it waits for a new pass).
    void Reset()
    {
        read_.store(0, std::memory_order_relaxed);
        write_.store(0, std::memory_order_relaxed);
    }

    std::size_t Free() const
    {
        return mask_ + 1 - (write_.load(std::memory_order_relaxed) - read_.load(std::memory_order_acquire));
    }

    // n <= Free()
    void Write(const Frame* src, std::size_t n)
    {
        std::uint64_t w = write_.load(std::memory_order_relaxed);
        for (std::size_t i = 0; i < n; ++i)
            frames_[(w + i) & mask_] = src[i];
        write_.store(w + n, std::memory_order_release);
    }

    // Consumer: hands up to max ready frames to take(const Frame*, size_t) in at most two
    // contiguous runs and returns how many it handed.
    template <class Take> std::size_t Consume(std::size_t max, Take&& take)
    {
        std::uint64_t r = read_.load(std::memory_order_relaxed);
        std::size_t n = std::min<std::size_t>(max, write_.load(std::memory_order_acquire) - r);
        std::size_t at = r & mask_;
        std::size_t first = std::min(n, mask_ + 1 - at);
        if (first)
            take(frames_.get() + at, first);
        if (n > first)
            take(frames_.get(), n - first);
        read_.store(r + n, std::memory_order_release);
        return n;
    }

private:
    std::unique_ptr<Frame[]> frames_;
    std::size_t mask_;
    std::atomic<std::uint64_t> read_{0};
    std::atomic<std::uint64_t> write_{0};
};

} // namespace tirl::audio
