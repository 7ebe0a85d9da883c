#include "device.h"

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace tirl::audio {

namespace {

class SdlDevice : public AudioDevice
{
public:
    SdlDevice() { StartAudio(); }

    ~SdlDevice() override
    {
        Close();
        if (started_)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Open(int rate, int periodFrames, Callback callback, void* user, DeviceSpec& got,
              std::string& error) override
    {
        if (!started_ && !StartAudio()) {
            error = initError_;
            return false;
        }
        callback_ = callback;
        user_ = user;
        SDL_AudioSpec want{};
        want.freq = rate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = Uint16(periodFrames);
        want.callback = &SdlDevice::Trampoline;
        want.userdata = this;
        SDL_AudioSpec have{};
        // The device's own rate saves a second resampling inside SDL; format and channels
        // stay ours and SDL converts them if it must.
        {
            std::lock_guard lock(mutex_);
            asleep_ = false;
            closing_ = false;
        }
        id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (id_ == 0) {
            error = SDL_GetError();
            if (error.empty())
                error = "no audio device";
            // The next try chooses the driver again.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            started_ = false;
            return false;
        }
        got = {have.freq, 2, int(have.samples)};
        // The disk driver's file is a timeline of what played: asleep, it would lose its silences.
        const char* driver = SDL_GetCurrentAudioDriver();
        mayRest_ = !(driver && std::strcmp(driver, "disk") == 0);
        return true;
    }

    void Start() override
    {
        if (id_)
            SDL_PauseAudioDevice(id_, 0);
    }

    void Close() override
    {
        if (!id_)
            return;
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        wake_.notify_all();
        SDL_CloseAudioDevice(id_);
        id_ = 0;
    }

    // Our own lock rather than SDL's: SDL holds its lock while its thread sleeps in the callback.
    void Lock() override { mutex_.lock(); }
    void Unlock() override { mutex_.unlock(); }

    bool Lost() override { return id_ && SDL_GetAudioDeviceStatus(id_) == SDL_AUDIO_STOPPED; }

    void Wake() override
    {
        {
            std::lock_guard lock(mutex_);
            if (!asleep_)
                return;
            asleep_ = false;
        }
        wake_.notify_all();
    }

    bool Asleep() override { return parked_; }

private:
    bool StartAudio()
    {
        // The program must end on a signal like any other.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        started_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        initError_ = started_ ? "" : SDL_GetError();
        return started_;
    }

    // SDL pausing a device still runs its thread and the sound server's stream; so while
    // nothing sounds, SDL's thread waits here instead, and the stream runs dry and rests.
    static void Trampoline(void* self, Uint8* stream, int bytes)
    {
        auto* device = static_cast<SdlDevice*>(self);
        std::unique_lock lock(device->mutex_);
        device->parked_ = device->asleep_ && !device->closing_;
        device->wake_.wait(lock, [device] { return !device->asleep_ || device->closing_; });
        device->parked_ = false;
        if (device->closing_) {
            std::memset(stream, 0, std::size_t(bytes));
            return;
        }
        bool quiet = device->callback_(device->user_, reinterpret_cast<float*>(stream),
                                       bytes / int(2 * sizeof(float)));
        device->asleep_ = quiet && device->mayRest_;
    }

    bool started_ = false;
    std::string initError_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> asleep_{false}; // the callback had nothing to play
    std::atomic<bool> parked_{false}; // ... and SDL's thread waits for a wake
    bool closing_ = false;
    bool mayRest_ = true;
    SDL_AudioDeviceID id_ = 0;
    Callback callback_ = nullptr;
    void* user_ = nullptr;
};

std::mutex factoryMutex;
DeviceFactory& Factory()
{
    static DeviceFactory factory = MakeSdlDevice;
    return factory;
}

} // namespace

std::unique_ptr<AudioDevice> MakeSdlDevice()
{
    return std::make_unique<SdlDevice>();
}

void SetDeviceFactory(DeviceFactory factory)
{
    std::lock_guard lock(factoryMutex);
    Factory() = factory ? std::move(factory) : DeviceFactory(MakeSdlDevice);
}

std::unique_ptr<AudioDevice> MakeDevice()
{
    std::lock_guard lock(factoryMutex);
    return Factory()();
}

} // namespace tirl::audio
