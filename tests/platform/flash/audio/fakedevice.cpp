/*
 * A fake audio device for engine tests. FakeDevice records in a shared FakeOutput the callback and
 * user pointer the engine passes to Open, and the test calls Pump to pull frames through that
 * callback on its own thread instead of a device's clock. The output's fields let a test make Open
 * hang or fail and mark the device lost, and callbackMutex keeps Pump from running the callback
 * while Open or Close swaps it. UseFakeDevice installs a factory of such devices for its own
 * lifetime and clears it on destruction.
 */
#include "fakedevice.h"

#include <thread>

namespace tirl::audio::test {

std::vector<float> FakeOutput::Pump(int frames)
{
    std::vector<float> stereo(std::size_t(2 * frames), 0.0f);
    std::lock_guard lock(callbackMutex);
    // Pump returns silence unless the device is open, started, not lost and holds a callback, so a
    // test may pump at any point.
    if (started && open && !lost && callback)
        callback(user, stereo.data(), frames);
    return stereo;
}

bool FakeDevice::Open(int, int periodFrames, Callback callback, void* user, DeviceSpec& got,
                      std::string& error)
{
    ++out_->opens;
    out_->inOpen = true;
    // Open spins while hangOpen is set, with inOpen true, so a test can watch an open that does
    // not return.
    while (out_->hangOpen)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    out_->inOpen = false;
    if (!out_->present) {
        error = "no such device (fake)";
        return false;
    }
    std::lock_guard lock(out_->callbackMutex);
    out_->callback = callback;
    out_->user = user;
    out_->started = false;
    out_->lost = false;
    out_->open = true;
    // The granted spec takes the rate from the output, always two channels and the period as
    // asked; the requested first argument is ignored.
    got = {out_->rate, 2, periodFrames};
    return true;
}

void FakeDevice::Start()
{
    std::lock_guard lock(out_->callbackMutex);
    out_->started = true;
}

void FakeDevice::Close()
{
    std::lock_guard lock(out_->callbackMutex);
    out_->open = false;
    out_->started = false;
    out_->callback = nullptr;
}

UseFakeDevice::UseFakeDevice()
{
    // The lambda captures the output by value, so every device the factory makes shares this
    // object's output.
    SetDeviceFactory([output = output] { return std::make_unique<FakeDevice>(output); });
}

UseFakeDevice::~UseFakeDevice()
{
    SetDeviceFactory(nullptr);
}

} // namespace tirl::audio::test
