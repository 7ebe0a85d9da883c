#include "engine.h"

#include "mixer.h"
#include "worker.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

namespace tirl::audio {

namespace {

constexpr int kPreferredRate = 48000;

bool ValidSlot(int slot)
{
    return slot >= 0 && slot < kSlotCount;
}

int Percent(int value)
{
    return std::clamp(value, 0, 100);
}

} // namespace

struct Engine::State
{
    explicit State(int periodFrames);
    ~State();

    // Holds the device's callback off while what plays changes; no device, nothing to hold.
    class DeviceLock
    {
    public:
        explicit DeviceLock(SDL_AudioDeviceID device) : device_(device)
        {
            if (device_)
                SDL_LockAudioDevice(device_);
        }
        ~DeviceLock()
        {
            if (device_)
                SDL_UnlockAudioDevice(device_);
        }

    private:
        SDL_AudioDeviceID device_;
    };

    static void Callback(void* self, Uint8* stream, int bytes)
    {
        static_cast<State*>(self)->mixer.Render(reinterpret_cast<float*>(stream),
                                                bytes / int(2 * sizeof(float)));
    }

    std::atomic<std::uint64_t> changes{0};
    bool sdlAudio = false;
    SDL_AudioDeviceID device = 0;
    std::string deviceError;
    DeviceSpec spec{};
    Mixer mixer{changes};
    std::unique_ptr<Worker> worker;

    // Written by the GUI thread only; the lock lets other threads read.
    mutable std::mutex slotsMutex;
    std::array<std::shared_ptr<Sound>, kSlotCount> slots;
};

Engine::State::State(int periodFrames)
{
    periodFrames = std::clamp(periodFrames, 64, 8192);
    spec = {kPreferredRate, 2, periodFrames};
    // The program must end on a signal like any other.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        deviceError = SDL_GetError();
    } else {
        sdlAudio = true;
        SDL_AudioSpec want{};
        want.freq = kPreferredRate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = Uint16(periodFrames);
        want.callback = &State::Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // The device's own rate saves a second resampling inside SDL; format and channels
        // stay ours and SDL converts them if it must.
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (device == 0) {
            deviceError = SDL_GetError();
        } else {
            spec = {have.freq, 2, int(have.samples)};
        }
    }
    if (deviceError.empty() && device == 0)
        deviceError = "no audio device";
    worker = std::make_unique<Worker>(spec.rate, changes);
    if (device)
        SDL_PauseAudioDevice(device, 0);
}

Engine::State::~State()
{
    if (device)
        SDL_CloseAudioDevice(device);
    worker.reset();
    if (sdlAudio)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Engine::Engine(int periodFrames) : state_(std::make_unique<State>(periodFrames)) {}

Engine::~Engine() = default;

bool Engine::HasDevice() const
{
    return state_->device != 0;
}

std::string Engine::DeviceError() const
{
    return state_->deviceError;
}

DeviceSpec Engine::Spec() const
{
    return state_->spec;
}

void Engine::Assign(int slot, const std::string& hostPath)
{
    if (!ValidSlot(slot))
        return;
    State& s = *state_;
    auto next = hostPath.empty() ? nullptr : std::make_shared<Sound>(hostPath);
    {
        State::DeviceLock lock(s.device);
        s.mixer.Stop(slot);
    }
    std::shared_ptr<Sound> old;
    {
        std::lock_guard lock(s.slotsMutex);
        old = std::exchange(s.slots[slot], next);
    }
    if (old) {
        old->superseded.store(true, std::memory_order_relaxed);
        s.worker->Retire(std::move(old));
    }
    if (next)
        s.worker->Load(std::move(next));
    s.changes.fetch_add(1, std::memory_order_release);
}

void Engine::SetSlotVolume(int slot, int percent)
{
    if (ValidSlot(slot))
        state_->mixer.SetVolume(slot, Percent(percent));
}

void Engine::SetLoop(int slot, bool loop)
{
    if (ValidSlot(slot))
        state_->mixer.SetLoop(slot, loop);
}

void Engine::SetMasterVolume(int percent)
{
    state_->mixer.SetMaster(Percent(percent));
}

void Engine::SetSwitch(bool on)
{
    state_->mixer.SetSwitch(on);
}

void Engine::Trigger(int slot)
{
    State& s = *state_;
    if (!ValidSlot(slot) || !s.device)
        return;
    Sound* sound = s.slots[slot].get();
    if (!sound || sound->status.load(std::memory_order_acquire) != SlotStatus::Ready)
        return;
    bool streams;
    {
        State::DeviceLock lock(s.device);
        streams = s.mixer.Trigger(slot, sound);
    }
    if (streams)
        s.worker->Wake();
}

void Engine::Stop(int slot)
{
    if (!ValidSlot(slot))
        return;
    State::DeviceLock lock(state_->device);
    state_->mixer.Stop(slot);
}

void Engine::StopAll()
{
    State::DeviceLock lock(state_->device);
    for (int slot = 0; slot < kSlotCount; ++slot)
        state_->mixer.Stop(slot);
}

SlotInfo Engine::Info(int slot) const
{
    SlotInfo info;
    if (!ValidSlot(slot))
        return info;
    std::shared_ptr<Sound> sound;
    {
        std::lock_guard lock(state_->slotsMutex);
        sound = state_->slots[slot];
    }
    info.playing = state_->mixer.IsPlaying(slot);
    if (!sound)
        return info;
    info.status = sound->status.load(std::memory_order_acquire);
    if (info.status == SlotStatus::Failed)
        info.reason = sound->reason;
    if (info.status != SlotStatus::Loading)
        info.durationSeconds = sound->durationSeconds;
    return info;
}

bool Engine::IsPlaying(int slot) const
{
    return ValidSlot(slot) && state_->mixer.IsPlaying(slot);
}

std::uint64_t Engine::ChangeCount() const
{
    return state_->changes.load(std::memory_order_acquire);
}

MixCounters Engine::Counters() const
{
    return state_->mixer.Counters();
}

} // namespace tirl::audio
