#pragma once
#include "flash/audio/engine.h"
#include "tempdir.h"
#include "testsignal.h"
#include "waituntil.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What the engine really played, through SDL's disk driver, and ways to look at it.
namespace tirl::audio::test {

// Sends the next engine's output to a raw file (stereo float at the device rate), paced in
// real time like a device, and reads it back once the engine is gone.
class DiskOutput
{
public:
    explicit DiskOutput(const tirl::test::TempDir& dir);
    std::vector<float> Samples() const;

private:
    std::string path_;
};

// A fresh folder, an engine that plays into it, and what it played once it is gone.
struct Session
{
    tirl::test::TempDir dir;
    DiskOutput output{dir};
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();

    Engine& operator*() { return *engine; }
    Engine* operator->() { return engine.get(); }
    std::vector<float> Finish()
    {
        engine.reset();
        return output.Samples();
    }
};

// Bounded waits: false when the time ran out.
using tirl::test::WaitUntil;
bool WaitLoaded(const Engine& engine, int slot);
bool WaitStopped(const Engine& engine, int slot, std::chrono::milliseconds limit = std::chrono::seconds(3));
// Until the device has taken `seconds` more of output.
bool WaitOutput(const Engine& engine, double seconds);

// Writes the tone into dir under name and fails the test when that is impossible.
std::string MakeTone(const tirl::test::TempDir& dir, const std::string& name, const Tone& tone);

// The part of a stereo output that sounds: from its first to its last frame that is not silent.
struct Sounding
{
    bool any = false;
    std::size_t first = 0;
    std::size_t last = 0; // one past
    std::size_t Frames() const { return last - first; }
};
Sounding FindSounding(const std::vector<float>& stereo);
float Peak(const std::vector<float>& stereo, std::size_t first, std::size_t last, int channel);
// Cycles per second of the channel between first and last, from its upward zero crossings.
double Frequency(const std::vector<float>& stereo, std::size_t first, std::size_t last, int rate);
// The longest run of silent frames between first and last.
std::size_t LongestGap(const std::vector<float>& stereo, std::size_t first, std::size_t last);
// The largest step between neighbouring samples of the left channel: a seam shows as a jump.
float LargestStep(const std::vector<float>& stereo, std::size_t first, std::size_t last);

// The longest run of neighbouring frames of the left channel whose size is within `share`
// of `level`: a sine's crest is a few frames long, a waveform cut flat is many.
std::size_t LongestRunNear(const std::vector<float>& stereo, std::size_t first, std::size_t last, float level,
                           float share);

// A least-squares fit of a sine of known frequency to the left channel, and what is left.
struct SineFit
{
    double amplitude = 0;
    std::vector<double> residual; // from first on
};
SineFit FitSine(const std::vector<float>& stereo, std::size_t first, std::size_t last, double cyclesPerFrame);

} // namespace tirl::audio::test
