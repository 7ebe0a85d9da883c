#pragma once
#include "engine.h"

#include <functional>
#include <memory>
#include <string>

namespace tirl::audio {

// The audio output as the engine uses it: SDL in the program, a stand-in in tests (there is
// no sound hardware to unplug on a build machine). One device object is opened and closed
// again as devices come and go; only the engine's device thread opens and closes it.
class AudioDevice
{
public:
    // True when the output stays silent from now on until Wake: the device may then stop
    // calling back, so that an idle program sleeps.
    using Callback = bool (*)(void* user, float* stereo, int frames);

    virtual ~AudioDevice() = default;
    // Opens the default output, paused. The rate that comes back may differ from the one asked
    // for; the period is what the device was given. False, with a reason, when there is none.
    virtual bool Open(int rate, int periodFrames, Callback callback, void* user, DeviceSpec& got,
                      std::string& error) = 0;
    virtual void Start() = 0;
    // Returns once no callback runs and none will.
    virtual void Close() = 0;
    // Holds the callback off between the two calls.
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // The opened device has gone away (unplugged, the sound server ended). Seen only while
    // it calls back.
    virtual bool Lost() = 0;
    // Calls back again after the callback said it had nothing to play. Not under Lock.
    virtual void Wake() {}
    // It has stopped calling back until Wake.
    virtual bool Asleep() { return false; }
};

using DeviceFactory = std::function<std::unique_ptr<AudioDevice>()>;

// SDL's default output for the driver that SDL_AUDIODRIVER names (or the first that works).
// After an open that failed SDL's audio subsystem is started again for the next, so that a
// sound server that comes up later is found: SDL keeps the driver it chose at the start.
std::unique_ptr<AudioDevice> MakeSdlDevice();

// What engines made from now on open; an empty factory brings SDL back.
void SetDeviceFactory(DeviceFactory factory);
std::unique_ptr<AudioDevice> MakeDevice();

} // namespace tirl::audio
