/*
 * Checks that files of each format, rate and channel count load with about their 0.3 s duration
 * and play at the device's rate with the same length and pitch. For each case, a tone is written,
 * assigned to slot 0 and played until it stops; then the sounding span of the captured output is
 * measured.
 */
#include "capture.h"

#include <gtest/gtest.h>

namespace tirl::audio::test {
namespace {

// name is the file name given to MakeTone; tone sets its format, rate, channels, length, frequency
// and level.
struct FormatCase
{
    const char* name;
    Tone tone;
};

// Every file lasts 0.3 s: played at the device's rate it must still last 0.3 s and keep
// its pitch, whatever rate and channels it was written with.
const FormatCase kFormatCases[] = {
    {"tone.wav", {ToneFormat::Wav16, 22050, 1, 0.3, 441, 0.5}},
    {"tone.wav", {ToneFormat::Wav16, 44100, 2, 0.3, 1000, 0.5}},
    {"tone.wav", {ToneFormat::Wav16, 8000, 1, 0.3, 300, 0.5}},
    {"tone.wav", {ToneFormat::WavFloat, 96000, 2, 0.3, 2000, 0.5}},
    {"tone.wav", {ToneFormat::Wav16, 48000, 6, 0.3, 1000, 0.5}},
    {"tone.mp3", {ToneFormat::Mp3, 44100, 2, 0.3, 1000, 0.5}},
    {"tone.mp3", {ToneFormat::Mp3, 22050, 1, 0.3, 500, 0.5}},
    {"tone.flac", {ToneFormat::Flac, 32000, 1, 0.3, 800, 0.5}},
    {"tone.ogg", {ToneFormat::Ogg, 48000, 2, 0.3, 1000, 0.5}},
};

TEST(AudioFormats, ComeOutAtTheDeviceRateWithTheirPitch)
{
    for (const FormatCase& c : kFormatCases) {
        // Names repeat across cases, so the trace adds rate and channels to tell them apart.
        SCOPED_TRACE(::testing::Message()
                     << c.name << " " << c.tone.rate << " Hz, " << c.tone.channels << " channels");
        Session session;
        const int rate = session->Spec().rate;
        std::string file = MakeTone(session.dir, c.name, c.tone);
        session->Assign(0, file);
        ASSERT_TRUE(WaitLoaded(*session, 0));
        SlotInfo info = session->Info(0);
        ASSERT_EQ(info.status, SlotStatus::Ready) << info.reason;
        // 0.06 s is 20% of the 0.3 s length, for the file's reported duration and for the sounding
        // span below.
        EXPECT_NEAR(info.durationSeconds, 0.3, 0.06);
        session->Trigger(0);
        ASSERT_TRUE(WaitStopped(*session, 0));
        auto out = session.Finish();
        Sounding s = FindSounding(out);
        ASSERT_TRUE(s.any);
        EXPECT_NEAR(double(s.Frames()) / rate, 0.3, 0.06);
        // The pitch must be within 3%, for example 441 ± 13.23 Hz for the 22050 Hz mono case.
        EXPECT_NEAR(Frequency(out, s.first, s.last, rate), c.tone.frequency, c.tone.frequency * 0.03);
        EXPECT_GT(Peak(out, s.first, s.last, 0), 0.2f);
        // Mono files too must come out on channel 1.
        EXPECT_GT(Peak(out, s.first, s.last, 1), 0.2f) << "both channels sound";
        EXPECT_LE(Peak(out, s.first, s.last, 0), 1.0f);
    }
}

} // namespace
} // namespace tirl::audio::test
