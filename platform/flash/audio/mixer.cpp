/*
 * Mixes each slot's live voice and its fading tail into the device buffer, chunk by chunk, and
 * runs every chunk through the limiter. A voice gets its frames from Pull, which walks the sound's
 * decoded head, the streaming ring and the passes of a loop. BeginPlay numbers each play and asks
 * the streaming thread for it through wantedPlay. Release copies the voice's next frames, already
 * faded, into its tail and ends it, so the tail keeps sounding after the voice is gone. Trigger,
 * Release, SetLoop, Rebind and EndOneShots change voices and must not overlap Render, and End
 * bumps the shared changes counter.
 */
#include "mixer.h"

#include <algorithm>
#include <chrono>

namespace tirl::audio {

namespace {

// Turns a 16-bit sample into the range -1 to just under 1.
constexpr float kSampleScale = 1.0f / 32768.0f;
// Long enough that no stop clicks, short enough that a stop still sounds immediate.
constexpr double kReleaseSeconds = 0.004;

// A monotonic clock reading, unaffected by wall-clock changes. Render stores it as a voice's start
// time.
std::int64_t NowNs()
{
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

} // namespace

Mixer::Mixer(std::atomic<std::uint64_t>& changes) : changes_(changes)
{
    for (auto& volume : volume_)
        volume.store(100, std::memory_order_relaxed);
    // Sets the release length and resets the limiter before any Render.
    SetRate(48000);
}

void Mixer::SetRate(int rate)
{
    // At least 1, since Render divides by rate_.
    rate_ = std::max(rate, 1);
    // At 48000 Hz this is 192 frames. At 4000 Hz the 16 comes from the clamp, and at 384000 Hz the
    // 1536 frames are clamped to 1024, the size of a Tail.
    releaseFrames_ = std::clamp(int(rate_ * kReleaseSeconds), 16, kMaxRelease);
    limiter_.Reset(rate_);
    // Tails were rendered at the old rate and would sound at the wrong pitch.
    for (Tail& tail : tails_)
        tail.length = tail.at = 0;
}

float Mixer::TargetGain(int slot) const
{
    if (!on_.load(std::memory_order_relaxed))
        return 0;
    // For example, a volume of 50 and a master of 80 give 0.4.
    return float(volume_[slot].load(std::memory_order_relaxed)) / 100.0f *
           float(master_.load(std::memory_order_relaxed)) / 100.0f;
}

void Mixer::Render(float* out, int frames)
{
    for (int done = 0; done < frames;) {
        // The chunk is at most kChunk frames because scratch_ holds that many. For example, 2500
        // frames are mixed as 1024, 1024 and 452.
        const int n = std::min(kChunk, frames - done);
        float* chunk = out + 2 * done;
        std::fill(chunk, chunk + 2 * n, 0.0f);
        for (int slot = 0; slot < kSlotCount; ++slot) {
            MixTail(slot, chunk, n);
            // A voice still waiting for its sound has no start yet. A voice that finishes waiting
            // inside MixVoice sets fresh there, and its start time is recorded on the next chunk.
            if (voices_[slot].active && voices_[slot].fresh && !voices_[slot].waiting) {
                std::int64_t now = NowNs();
                lastStartNs_.store(now, std::memory_order_relaxed);
                // The first frame leaves our buffer after the frames before it and the
                // limiter's look-ahead.
                std::int64_t ahead = std::int64_t(done + limiter_.DelayFrames()) * 1000000000 / rate_;
                // For example, done = 1024 and a look-ahead of 48 frames at 48000 Hz give 1072
                // frames, or 22333333 ns after now.
                lastStartOutNs_.store(now + ahead, std::memory_order_relaxed);
                voices_[slot].fresh = false;
            }
            MixVoice(slot, chunk, n);
        }
        // Its ceiling keeps every sample below full scale.
        limiter_.Process(chunk, n);
        done += n;
    }
    framesMixed_.fetch_add(std::uint64_t(frames), std::memory_order_relaxed);
}

void Mixer::MixTail(int slot, float* out, int frames)
{
    Tail& tail = tails_[slot];
    if (tail.at >= tail.length)
        return;
    // A tail already carries its fade, so it only takes the current volume, with no ramp.
    const float gain = TargetGain(slot);
    const int n = std::min(frames, tail.length - tail.at);
    const float* in = tail.samples.data() + 2 * tail.at;
    for (int i = 0; i < 2 * n; ++i)
        out[i] += in[i] * gain;
    // Once at reaches length, the tail is silent and counts as idle.
    tail.at += n;
}

void Mixer::MixVoice(int slot, float* out, int frames)
{
    Voice& voice = voices_[slot];
    if (!voice.active)
        return;
    Sound& sound = *voice.sound;
    SlotStatus status = sound.status.load(std::memory_order_acquire);
    // A broken file ends the voice without a fade.
    if (status == SlotStatus::Failed) {
        End(slot);
        return;
    }
    if (voice.waiting) {
        if (status != SlotStatus::Ready)
            return;
        voice.waiting = false;
        voice.fresh = true;
        // The voice was rebound to a reloaded sound and starts a new play from its first frame.
        BeginPlay(slot);
    }
    float target = TargetGain(slot);
    float gain = voice.gain;
    // The gain moves linearly across the chunk. For example, going from 1.0 to 0.5 over 1024
    // frames steps by about -0.000488 per frame.
    const float step = (target - gain) / float(frames);
    std::size_t got = 0;
    Took took = PullToMix(slot, scratch_.data(), std::size_t(frames), got);
    for (std::size_t i = 0; i < got; ++i) {
        float g = gain * kSampleScale;
        if (voice.fadeIn > 0) {
            // During a crossfade the factor rises from 0. With a fadeLength of 192 it is 0, then
            // 1/192, and so on.
            g *= float(voice.fadeLength - voice.fadeIn) / float(voice.fadeLength);
            --voice.fadeIn;
        }
        out[2 * i] += float(scratch_[i].left) * g;
        out[2 * i + 1] += float(scratch_[i].right) * g;
        gain += step;
    }
    // The next chunk's ramp starts from here.
    voice.gain = target;
    // Frames not pulled stay zero from Render's fill, so a short stream sounds as silence, counted
    // as underrun.
    if (took == Took::Over)
        End(slot);
    else if (got < std::size_t(frames))
        underrunFrames_.fetch_add(std::size_t(frames) - got, std::memory_order_relaxed);
}

std::uint64_t Mixer::PassStart(const Sound& sound, std::uint64_t pass) const
{
    std::uint64_t frames = sound.sourceFrames.load(std::memory_order_acquire);
    // 0 tells Pull that the pass end is not known yet.
    if (frames == 0 || pass == 0)
        return 0;
    if (sound.loader.sourceRate == sound.engine.rate)
        return pass * frames;
    // Exact: a pass between two rates lasts a fraction of a frame more or less than its
    // neighbours, so that many passes last exactly as long as they should.
    unsigned __int128 scaled = (unsigned __int128)pass * frames * unsigned(sound.engine.rate);
    return std::uint64_t((scaled + unsigned(sound.loader.sourceRate) - 1) /
                         unsigned(sound.loader.sourceRate));
}

Mixer::Took Mixer::PullToMix(int slot, Frame* dst, std::size_t max, std::size_t& got)
{
    return Pull(slot, dst, max, got, AtStreamEnd::Restart);
}

Mixer::Took Mixer::PullToFade(int slot, Frame* dst, std::size_t max, std::size_t& got)
{
    return Pull(slot, dst, max, got, AtStreamEnd::Stop);
}

// The voice's next frames, as they come: from the head, from the ring, across the passes of
// a loop. Short when the stream has not caught up, Over at the end of the play.
Mixer::Took Mixer::Pull(int slot, Frame* dst, std::size_t max, std::size_t& got, AtStreamEnd atStreamEnd)
{
    Voice& voice = voices_[slot];
    got = 0;
    while (got < max) {
        Sound& sound = *voice.sound;
        // This is recomputed on each turn until sourceFrames arrives from the loader or the
        // streamer.
        if (voice.passEnd == 0)
            voice.passEnd = PassStart(sound, voice.pass + 1);
        // ended means the last frame of this very play is already in the ring.
        const bool ended =
            voice.streaming && sound.streamer.endedPlay.load(std::memory_order_acquire) == voice.play;
        if (voice.passEnd != 0 && voice.pos >= voice.passEnd) {
            if (!loop_[slot].load(std::memory_order_relaxed) ||
                sound.status.load(std::memory_order_acquire) == SlotStatus::Failed)
                return Took::Over;
            // The stream carries the next pass unless it already ended at or before this position.
            bool streamGoesOn = voice.streaming &&
                                !(ended && sound.streamer.endAt.load(std::memory_order_relaxed) <= voice.pos);
            // A head-only loop just counts the next pass and replays the head from its start.
            if (streamGoesOn || (!voice.streaming && sound.loader.loopsFromHead)) {
                ++voice.pass;
                voice.passEnd = PassStart(sound, voice.pass + 1);
                continue;
            }
            if (atStreamEnd == AtStreamEnd::Stop)
                return Took::Over;
            // The stream ended here as the loop flag was off then: a new play from the head.
            BeginPlay(slot);
            continue;
        }
        // A pull never crosses a known pass end, so the loop decision above runs exactly at it.
        std::size_t limit = max - got;
        if (voice.passEnd != 0)
            limit = std::size_t(std::min<std::uint64_t>(limit, voice.passEnd - voice.pos));
        if (!voice.streaming || voice.pos < sound.loader.ringFrom) {
            // A head-only play indexes the head by its place within the pass. A streaming play
            // reads the head only before ringFrom, which is its first pass.
            std::uint64_t at = voice.pos - (voice.streaming ? 0 : PassStart(sound, voice.pass));
            std::uint64_t headEnd = voice.streaming ? sound.loader.ringFrom : sound.loader.head.size();
            // A file shorter than its head promised ends at endAt.
            if (ended)
                headEnd =
                    std::min<std::uint64_t>(headEnd, sound.streamer.endAt.load(std::memory_order_relaxed));
            if (at >= headEnd)
                return Took::Over; // a one-shot's end, or the file was cut inside the head
            std::size_t n = std::size_t(std::min<std::uint64_t>(limit, headEnd - at));
            // A streaming play of a resampled whole sound starts from loopHead, which matches the
            // circular stream that follows it.
            const bool round = voice.streaming && !sound.loader.loopHead.empty();
            std::copy_n((round ? sound.loader.loopHead : sound.loader.head).data() + at, n, dst + got);
            got += n;
            voice.pos += n;
            continue;
        }
        // The ring still holds another play, or none yet.
        if (sound.streamer.ringPlay.load(std::memory_order_acquire) != voice.play)
            return Took::Short;
        // "Ended" is read before the ring: frames written before it was set are then visible.
        std::size_t n = sound.streamer.ring->Consume(limit, [&](const Frame* in, std::size_t k) {
            std::copy_n(in, k, dst + got);
            got += k;
        });
        voice.pos += n;
        // The ring ran dry. If the play has ended, this is its end, or the end of a pass that goes
        // back to the top.
        if (n < limit) {
            if (!ended)
                return Took::Short;
            if (voice.passEnd != 0 && voice.pos == voice.passEnd)
                continue; // the loop flag decides above
            return Took::Over;
        }
    }
    return Took::All;
}

void Mixer::BeginPlay(int slot)
{
    Voice& voice = voices_[slot];
    Sound& sound = *voice.sound;
    const bool loop = loop_[slot].load(std::memory_order_relaxed);
    // plays_ is increased before use, so no play is numbered 0, the value of wantedPlay that means
    // nothing to stream.
    voice.play = ++plays_;
    voice.pos = 0;
    voice.pass = 0;
    voice.passEnd = 0;
    // A partial sound must stream. A whole sound at another rate streams only while it loops, so
    // its passes join circularly. A whole sound at the device rate plays from the head alone.
    voice.streaming = !sound.loader.whole || (!sound.loader.loopsFromHead && loop);
    sound.mixer.looping.store(loop, std::memory_order_relaxed);
    // looping is stored first, so a thread that acquires wantedPlay also sees it.
    sound.mixer.wantedPlay.store(voice.streaming ? voice.play : 0, std::memory_order_release);
}

void Mixer::Release(int slot)
{
    Voice& voice = voices_[slot];
    if (!voice.active)
        return;
    // A waiting voice has played nothing yet, so there is nothing to fade.
    if (voice.waiting) {
        End(slot);
        return;
    }
    Tail& tail = tails_[slot];
    std::array<float, 2 * kMaxRelease> before;
    const int left = std::max(0, tail.length - tail.at);
    // The new fade is written from index 0, so the unplayed rest of any earlier tail is saved
    // first.
    std::copy_n(tail.samples.data() + 2 * tail.at, 2 * left, before.data());

    std::size_t got = 0;
    const std::size_t frames = std::size_t(std::min(releaseFrames_, kChunk));
    // Stop keeps the fade inside the current play. got may fall short when the play ends or the
    // ring is empty, and the tail then ends there.
    PullToFade(slot, scratch_.data(), frames, got);
    const float length = float(releaseFrames_);
    for (std::size_t i = 0; i < got; ++i) {
        // The gain falls from 1 at i = 0 to 1/192 at i = 191 with the default length.
        float g = kSampleScale * (length - float(i)) / length;
        if (voice.fadeIn > 0) {
            g *= float(voice.fadeLength - voice.fadeIn) / float(voice.fadeLength);
            --voice.fadeIn;
        }
        tail.samples[2 * i] = float(scratch_[i].left) * g;
        tail.samples[2 * i + 1] = float(scratch_[i].right) * g;
    }
    // A fade still running goes on under the new one.
    const int length2 = std::max(int(got), left);
    for (int i = int(got); i < length2; ++i)
        tail.samples[std::size_t(2 * i)] = tail.samples[std::size_t(2 * i + 1)] = 0;
    for (int i = 0; i < 2 * left; ++i)
        tail.samples[std::size_t(i)] += before[std::size_t(i)];
    tail.length = length2;
    tail.at = 0;
    End(slot);
}

void Mixer::End(int slot)
{
    Voice& voice = voices_[slot];
    voice.active = false;
    voice.waiting = false;
    voice.fadeIn = 0;
    // Only a streaming voice has asked the streaming thread for frames. voice.sound is read here
    // before it is cleared.
    if (voice.sound && voice.streaming)
        voice.sound->mixer.wantedPlay.store(0, std::memory_order_release);
    voice.sound = nullptr;
    voice.streaming = false;
    playing_[slot].store(false, std::memory_order_release);
    changes_.fetch_add(1, std::memory_order_release);
}

bool Mixer::Trigger(int slot, Sound* sound)
{
    Voice& voice = voices_[slot];
    bool crossfade = false;
    if (voice.active) {
        // Triggering a sound that already plays and loops stops it.
        bool stopOnly = voice.sound == sound && loop_[slot].load(std::memory_order_relaxed);
        Release(slot);
        if (stopOnly)
            return false;
        // The old voice fades out in its tail while the new one fades in over the same length.
        crossfade = true;
    }
    // With an empty head nothing starts, but the old voice has already been released.
    if (sound->loader.head.empty())
        return false;
    voice.sound = sound;
    voice.active = true;
    voice.waiting = false;
    voice.fresh = true;
    // The voice starts at the current gain, so its first chunk has no ramp.
    voice.gain = TargetGain(slot);
    voice.fadeLength = releaseFrames_;
    voice.fadeIn = crossfade ? releaseFrames_ : 0;
    BeginPlay(slot);
    playing_[slot].store(true, std::memory_order_release);
    changes_.fetch_add(1, std::memory_order_release);
    return voice.streaming;
}

bool Mixer::SetLoop(int slot, bool loop)
{
    // The flag is kept even with no voice, for the next BeginPlay.
    loop_[slot].store(loop, std::memory_order_relaxed);
    Voice& voice = voices_[slot];
    if (!voice.active || voice.waiting)
        return false;
    Sound& sound = *voice.sound;
    sound.mixer.looping.store(loop, std::memory_order_relaxed);
    // Below headJoin, the head the voice has played equals loopHead, so the play can move to the
    // circular stream without a seam. Turning the loop off changes nothing here: Pull decides at
    // the pass end.
    if (loop && !voice.streaming && !sound.loader.loopsFromHead && voice.pos < sound.loader.headJoin) {
        voice.streaming = true;
        sound.mixer.wantedPlay.store(voice.play, std::memory_order_release);
        return true;
    }
    return false;
}

void Mixer::EndOneShots()
{
    for (int slot = 0; slot < kSlotCount; ++slot) {
        tails_[slot].length = tails_[slot].at = 0;
        // Loops stay active and keep their sounds for the next device.
        if (voices_[slot].active && !loop_[slot].load(std::memory_order_relaxed))
            End(slot);
    }
}

void Mixer::Rebind(int slot, Sound* sound)
{
    Voice& voice = voices_[slot];
    tails_[slot].length = tails_[slot].at = 0;
    if (!voice.active)
        return;
    if (!loop_[slot].load(std::memory_order_relaxed)) {
        End(slot);
        return;
    }
    // The old sound stops streaming before the voice leaves it.
    if (voice.streaming)
        voice.sound->mixer.wantedPlay.store(0, std::memory_order_release);
    voice.sound = sound;
    voice.streaming = false;
    // MixVoice starts a fresh play once the new sound is Ready, or ends the voice if it fails.
    voice.waiting = true;
    voice.fadeIn = 0;
}

bool Mixer::Idle() const
{
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (voices_[slot].active || tails_[slot].at < tails_[slot].length)
            return false;
    return true;
}

MixCounters Mixer::Counters() const
{
    // Each counter is read on its own, so the four values can come from different moments.
    return {framesMixed_.load(std::memory_order_relaxed), underrunFrames_.load(std::memory_order_relaxed),
            lastStartNs_.load(std::memory_order_relaxed), lastStartOutNs_.load(std::memory_order_relaxed)};
}

} // namespace tirl::audio
