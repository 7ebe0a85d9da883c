/*
 * Writes a sine tone to a sound file through libsndfile, in the container and encoding the Tone's
 * format selects. The samples are generated in blocks of 4096 frames, so memory stays the same for
 * any length. Each frame repeats one sample in every channel. A failed open returns libsndfile's
 * message. A short write stops the loop and keeps its message. A failed close is reported only
 * when nothing failed before it.
 */
#include "testsignal.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace tirl::audio {

namespace {

int SoundFileFormat(ToneFormat format)
{
    switch (format) {
    case ToneFormat::Wav16:
        return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case ToneFormat::WavFloat:
        return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    case ToneFormat::Mp3:
        return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    case ToneFormat::Flac:
        return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case ToneFormat::Ogg:
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    }
    return 0;
}

} // namespace

std::string WriteTone(const std::string& hostPath, const Tone& tone)
{
    SF_INFO info{};
    info.samplerate = tone.rate;
    info.channels = tone.channels;
    info.format = SoundFileFormat(tone.format);
    SNDFILE* file = sf_open(hostPath.c_str(), SFM_WRITE, &info);
    if (!file)
        return sf_strerror(nullptr);
    if (tone.format == ToneFormat::Mp3) {
        // About 128 kbit/s at a constant rate, like most MP3s people have.
        int mode = SF_BITRATE_MODE_CONSTANT;
        double level = 0.67;
        sf_command(file, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
        sf_command(file, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
    }
    // Frames to write: 0.1 s at 48000 Hz gives 4800 frames, written as one chunk of 4096 and a
    // last one of 704.
    const sf_count_t total = sf_count_t(std::llround(tone.seconds * tone.rate));
    constexpr sf_count_t kChunk = 4096;
    std::vector<float> buffer(std::size_t(kChunk) * std::size_t(tone.channels));
    // Phase advance per frame in radians: 1000 Hz at 48000 Hz gives about 0.131.
    const double step = 2 * std::numbers::pi * tone.frequency / tone.rate;
    std::string error;
    for (sf_count_t at = 0; at < total && error.empty(); at += kChunk) {
        sf_count_t n = std::min(kChunk, total - at);
        for (sf_count_t i = 0; i < n; ++i) {
            // The phase comes from the absolute frame index at + i, so the sine runs on without a
            // jump across chunk boundaries.
            float v = float(tone.amplitude * std::sin(step * double(at + i)));
            for (int c = 0; c < tone.channels; ++c)
                buffer[std::size_t(i * tone.channels + c)] = v;
        }
        if (sf_writef_float(file, buffer.data(), n) != n)
            error = sf_strerror(file);
    }
    if (sf_close(file) != 0 && error.empty())
        error = "cannot finish the file";
    return error;
}

} // namespace tirl::audio
