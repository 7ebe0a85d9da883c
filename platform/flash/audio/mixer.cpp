#include "mixer.h"

#include <algorithm>
#include <chrono>

namespace tirl::audio {

namespace {

constexpr float kSampleScale = 1.0f / 32768.0f;

// Adds n frames with a gain that moves by step per frame, so a volume change ramps over
// the period instead of clicking.
void Accumulate(float* out, const Frame* in, std::size_t n, float& gain, float step)
{
    for (std::size_t i = 0; i < n; ++i) {
        float g = gain * kSampleScale;
        out[2 * i] += float(in[i].left) * g;
        out[2 * i + 1] += float(in[i].right) * g;
        gain += step;
    }
}

} // namespace

Mixer::Mixer(std::atomic<std::uint64_t>& changes) : changes_(changes)
{
    for (auto& volume : volume_)
        volume.store(100, std::memory_order_relaxed);
}

float Mixer::TargetGain(int slot) const
{
    if (!on_.load(std::memory_order_relaxed))
        return 0;
    return float(volume_[slot].load(std::memory_order_relaxed)) / 100.0f *
           float(master_.load(std::memory_order_relaxed)) / 100.0f;
}

void Mixer::Render(float* out, int frames)
{
    std::fill(out, out + 2 * frames, 0.0f);
    for (int slot = 0; slot < kSlotCount; ++slot)
        MixVoice(slot, out, frames);
    for (int i = 0; i < 2 * frames; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    framesMixed_.fetch_add(std::uint64_t(frames), std::memory_order_relaxed);
}

void Mixer::MixVoice(int slot, float* out, int frames)
{
    Voice& voice = voices_[slot];
    if (!voice.active)
        return;
    Sound& sound = *voice.sound;
    if (sound.status.load(std::memory_order_acquire) == SlotStatus::Failed) {
        End(slot);
        return;
    }
    if (voice.fresh) {
        voice.fresh = false;
        lastStartNs_.store(std::chrono::steady_clock::now().time_since_epoch().count(),
                           std::memory_order_relaxed);
    }
    float target = TargetGain(slot);
    float gain = voice.gain;
    float step = (target - gain) / float(frames);
    std::size_t done = 0;
    const std::size_t total = std::size_t(frames);
    while (done < total && voice.active) {
        if (voice.inHead) {
            std::size_t n = std::min(total - done, sound.head.size() - voice.headPos);
            Accumulate(out + 2 * done, sound.head.data() + voice.headPos, n, gain, step);
            voice.headPos += n;
            done += n;
            if (voice.headPos == sound.head.size()) {
                if (sound.whole)
                    EndPass(slot);
                else
                    voice.inHead = false;
            }
            continue;
        }
        if (sound.ringPass.load(std::memory_order_acquire) != voice.pass) {
            underrunFrames_.fetch_add(total - done, std::memory_order_relaxed);
            break;
        }
        // Read "ended" before the ring: frames written before it was set are then visible.
        bool ended = sound.endedPass.load(std::memory_order_acquire) == voice.pass;
        sound.ring->Consume(total - done, [&](const Frame* in, std::size_t n) {
            Accumulate(out + 2 * done, in, n, gain, step);
            done += n;
        });
        if (done < total) {
            if (!ended) {
                underrunFrames_.fetch_add(total - done, std::memory_order_relaxed);
                break;
            }
            EndPass(slot);
        }
    }
    voice.gain = target;
}

void Mixer::BeginPass(Voice& voice)
{
    voice.inHead = true;
    voice.headPos = 0;
    voice.pass = ++passes_;
    if (!voice.sound->whole)
        voice.sound->wantedPass.store(voice.pass, std::memory_order_release);
}

void Mixer::EndPass(int slot)
{
    Voice& voice = voices_[slot];
    if (loop_[slot].load(std::memory_order_relaxed) &&
        voice.sound->status.load(std::memory_order_acquire) != SlotStatus::Failed)
        BeginPass(voice);
    else
        End(slot);
}

void Mixer::End(int slot)
{
    Voice& voice = voices_[slot];
    voice.active = false;
    if (!voice.sound->whole)
        voice.sound->wantedPass.store(0, std::memory_order_release);
    voice.sound = nullptr;
    playing_[slot].store(false, std::memory_order_release);
    changes_.fetch_add(1, std::memory_order_release);
}

bool Mixer::Trigger(int slot, Sound* sound)
{
    Voice& voice = voices_[slot];
    if (voice.active) {
        bool stopOnly = voice.sound == sound && loop_[slot].load(std::memory_order_relaxed);
        End(slot);
        if (stopOnly)
            return false;
    }
    if (sound->head.empty())
        return false;
    voice.sound = sound;
    voice.active = true;
    voice.fresh = true;
    voice.gain = TargetGain(slot);
    BeginPass(voice);
    playing_[slot].store(true, std::memory_order_release);
    changes_.fetch_add(1, std::memory_order_release);
    return !sound->whole;
}

void Mixer::Stop(int slot)
{
    if (voices_[slot].active)
        End(slot);
}

MixCounters Mixer::Counters() const
{
    return {framesMixed_.load(std::memory_order_relaxed), underrunFrames_.load(std::memory_order_relaxed),
            lastStartNs_.load(std::memory_order_relaxed)};
}

} // namespace tirl::audio
