#include "device.h"

#include <SDL.h>

#include <mutex>

namespace tirl::audio {

namespace {

class SdlDevice : public AudioDevice
{
public:
    SdlDevice()
    {
        // The program must end on a signal like any other.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            initError_ = SDL_GetError();
        else
            started_ = true;
    }

    ~SdlDevice() override
    {
        Close();
        if (started_)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Open(int rate, int periodFrames, Callback callback, void* user, DeviceSpec& got,
              std::string& error) override
    {
        if (!started_) {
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
        id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (id_ == 0) {
            error = SDL_GetError();
            if (error.empty())
                error = "no audio device";
            return false;
        }
        got = {have.freq, 2, int(have.samples)};
        return true;
    }

    void Start() override
    {
        if (id_)
            SDL_PauseAudioDevice(id_, 0);
    }

    void Close() override
    {
        if (id_)
            SDL_CloseAudioDevice(id_);
        id_ = 0;
    }

    void Lock() override
    {
        if (id_)
            SDL_LockAudioDevice(id_);
    }

    void Unlock() override
    {
        if (id_)
            SDL_UnlockAudioDevice(id_);
    }

    bool Lost() override { return id_ && SDL_GetAudioDeviceStatus(id_) == SDL_AUDIO_STOPPED; }

private:
    static void Trampoline(void* self, Uint8* stream, int bytes)
    {
        auto* device = static_cast<SdlDevice*>(self);
        device->callback_(device->user_, reinterpret_cast<float*>(stream), bytes / int(2 * sizeof(float)));
    }

    bool started_ = false;
    std::string initError_;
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
