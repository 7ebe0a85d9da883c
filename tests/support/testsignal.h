#pragma once
#include <string>

// Sound files made on the spot, for tests and benchmarks that need real WAV or MP3 files
// without shipping any.
namespace tirl::audio {

enum class ToneFormat
{
    Wav16,
    WavFloat,
    Mp3,
    Flac,
    Ogg
};

struct Tone
{
    ToneFormat format = ToneFormat::Wav16;
    int rate = 48000;
    int channels = 2;
    double seconds = 0.1;
    double frequency = 1000;
    double amplitude = 0.5;
};

// Writes a sine, the same in every channel. Empty on success, else why not.
std::string WriteTone(const std::string& hostPath, const Tone& tone);

} // namespace tirl::audio
