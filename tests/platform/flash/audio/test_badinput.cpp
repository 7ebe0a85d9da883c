/*
 * Bad or troublesome sound files fail only their own slot, with a short reason, and never reach
 * the output as noise. Each test builds a Session whose engine plays into a disk file, assigns
 * files to slots, waits until loading has ended, and reads back what was played once the engine is
 * destroyed. The damaged files are made from generated tones, cut, removed, or written byte by
 * byte. HangingShare mounts a FUSE folder whose files never answer, to show that the other slots
 * still load and play and that the engine still ends.
 */
#include "capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tirl::audio::test {
namespace {

using tirl::test::TempDir;

std::string RandomBytes(std::size_t n)
{
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(20240611);
    std::string bytes(n, '\0');
    for (char& b : bytes)
        b = char(random() & 0xff);
    bytes[0] = 'x'; // not an MPEG frame sync, which would make it look like a stream
    return bytes;
}

std::string ReadAll(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::string bytes;
    if (!f)
        return bytes;
    char buffer[4096];
    // Reads 4096-byte blocks until fread returns 0; a file that cannot be opened gives an empty
    // string.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

struct BadCase
{
    const char* name;
    std::function<std::string(const TempDir&)> make; // returns the host path to assign
    const char* reason;                              // part of the reason given
};

const BadCase kBadCases[] = {
    {"empty file",
     [](const TempDir& d) {
         d.Write("empty.wav", "");
         return d.File("empty.wav");
     },
     "empty"},
    {"cut inside the header",
     [](const TempDir& d) {
         // A default Tone, cut to its first 30 bytes, which is less than a canonical 44-byte WAV
         // header.
         EXPECT_EQ(WriteTone(d.File("whole.wav"), {}), "");
         d.Write("cut.wav", ReadAll(d.File("whole.wav")).substr(0, 30));
         return d.File("cut.wav");
     },
     "damaged"},
    {"MP3 cut to a few bytes",
     [](const TempDir& d) {
         EXPECT_EQ(WriteTone(d.File("whole.mp3"), {ToneFormat::Mp3, 44100, 2, 0.3, 1000, 0.5}), "");
         // Only 3 bytes of the MP3 are kept.
         d.Write("cut.mp3", ReadAll(d.File("whole.mp3")).substr(0, 3));
         return d.File("cut.mp3");
     },
     "format"},
    {"random bytes",
     [](const TempDir& d) {
         d.Write("noise.wav", RandomBytes(64 * 1024));
         return d.File("noise.wav");
     },
     "format"},
    {"text",
     [](const TempDir& d) {
         d.Write("notes.mp3", "these are not the sounds you are looking for\n");
         return d.File("notes.mp3");
     },
     "format"},
    {"no frames",
     [](const TempDir& d) {
         // A duration of 0.0 writes a valid WAV with no frames at all.
         EXPECT_EQ(WriteTone(d.File("silent.wav"), {ToneFormat::Wav16, 48000, 2, 0.0, 1000, 0.5}), "");
         return d.File("silent.wav");
     },
     "no sound"},
    {"sample rate beyond any device",
     [](const TempDir& d) {
         // Mono at 1000000 frames per second for 0.01 s.
         EXPECT_EQ(WriteTone(d.File("fast.wav"), {ToneFormat::Wav16, 1000000, 1, 0.01, 1000, 0.5}), "");
         return d.File("fast.wav");
     },
     "too high"},
    {"too many channels",
     [](const TempDir& d) {
         // Twelve channels for 0.1 s.
         EXPECT_EQ(WriteTone(d.File("wide.wav"), {ToneFormat::Wav16, 48000, 12, 0.1, 1000, 0.5}), "");
         return d.File("wide.wav");
     },
     "too many"},
    {"folder",
     [](const TempDir& d) {
         std::filesystem::create_directory(d.File("folder.wav"));
         return d.File("folder.wav");
     },
     "folder"},
    {"FIFO",
     [](const TempDir& d) {
         // Opening this for reading would wait for a writer, so the expected reason names its file
         // type instead.
         mkfifo(d.File("pipe.wav").c_str(), 0600);
         return d.File("pipe.wav");
     },
     "not a regular file"},
    {"device node", [](const TempDir&) { return std::string("/dev/zero"); }, "not a regular file"},
    {"missing file", [](const TempDir& d) { return d.File("missing.wav"); }, "not found"},
};

TEST(AudioBadInput, FailsTheSlotSilentlyWithAReason)
{
    Session session;
    std::vector<std::string> paths;
    for (const BadCase& c : kBadCases)
        paths.push_back(c.make(session.dir));
    for (std::size_t i = 0; i < paths.size(); ++i) {
        auto before = std::chrono::steady_clock::now();
        // Each Assign is timed on the test's thread, so an assign that blocks shows up against its
        // case's name.
        session->Assign(int(i), paths[i]);
        // A guard against an open that hangs, not a speed check (bench_audio_assign has the figure).
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30)) << kBadCases[i].name;
    }
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(kBadCases[i].name);
        int slot = int(i);
        // Each slot has to leave Loading within the wait before its status and reason are read.
        EXPECT_TRUE(WaitLoaded(*session, slot));
        SlotInfo info = session->Info(slot);
        EXPECT_EQ(info.status, SlotStatus::Failed);
        EXPECT_NE(info.reason.find(kBadCases[i].reason), std::string::npos) << info.reason;
        // The reason has to contain the case's expected words and stay under 80 characters.
        EXPECT_LT(info.reason.size(), 80u) << info.reason;
        // Triggering a failed slot must not start it.
        session->Trigger(slot);
        EXPECT_FALSE(session->IsPlaying(slot));
    }
    // At least 0.1 s of output has been mixed after all the triggers, so any noise from a failed
    // slot would be in the file.
    ASSERT_TRUE(WaitOutput(*session, 0.1));
    // Should a reader ever block on the FIFO, a writer lets it go so the test ends.
    int fd = ::open(session.dir.File("pipe.wav").c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        ::close(fd);
    auto out = session.Finish();
    EXPECT_FALSE(FindSounding(out).any) << "no noise";
}

TEST(AudioBadInput, UnreadableFileFails)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    Session session;
    std::string file = MakeTone(session.dir, "locked.wav", {});
    // Mode 0 removes every permission, so the open fails for any user but root.
    chmod(file.c_str(), 0);
    session->Assign(0, file);
    ASSERT_TRUE(WaitLoaded(*session, 0));
    EXPECT_EQ(session->Info(0).status, SlotStatus::Failed);
    EXPECT_NE(session->Info(0).reason, "");
}

TEST(AudioBadInput, FileCutInsideItsSoundPlaysWhatItHolds)
{
    Session session;
    const double rate = session->Spec().rate;
    std::string whole = MakeTone(session.dir, "whole.wav", {ToneFormat::Wav16, 48000, 2, 0.2, 1000, 0.5});
    // 44 bytes of header, then 0.05 s of the 0.2 s.
    session.dir.Write("cut.wav", ReadAll(whole).substr(0, 44 + 4 * 2400));
    session->Assign(0, session.dir.File("cut.wav"));
    ASSERT_TRUE(WaitLoaded(*session, 0));
    ASSERT_EQ(session->Info(0).status, SlotStatus::Ready);
    session->Trigger(0);
    ASSERT_TRUE(WaitStopped(*session, 0));
    auto out = session.Finish();
    Sounding s = FindSounding(out);
    // The played length has to match the kept 9600 data bytes, 2400 frames of 4 bytes; 0.002 s of
    // tolerance is 96 frames at 48000.
    EXPECT_NEAR(double(s.Frames()) / rate, 0.05, 0.002);
}

// Float files can hold values that are no sound at all; they must not reach the device.
TEST(AudioBadInput, NonFiniteSamplesAreSilenced)
{
    Session session;
    std::string file = session.dir.File("nan.wav");
    std::string header = "RIFF";
    // Both helpers append the value's bytes in host order.
    auto put32 = [&](std::uint32_t v) { header.append(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&](std::uint16_t v) { header.append(reinterpret_cast<const char*>(&v), 2); };
    const std::uint32_t frames = 4800;
    // The RIFF size counts "WAVE", the fmt chunk's 8-byte header and 16-byte body and the data
    // chunk's header, 36 bytes, plus the data.
    put32(36 + frames * 4);
    header += "WAVEfmt ";
    put32(16);
    put16(3); // IEEE float
    put16(1);
    put32(48000);
    // Mono 32-bit float at 48000: 4 bytes per frame, so the byte rate is 192000 and the block
    // align 4.
    put32(48000 * 4);
    put16(4);
    put16(32);
    header += "data";
    put32(frames * 4);
    std::vector<float> samples(frames);
    for (std::uint32_t i = 0; i < frames; ++i)
        samples[i] = i % 3 == 0 ? NAN : i % 3 == 1 ? INFINITY : -INFINITY;
    header.append(reinterpret_cast<const char*>(samples.data()), samples.size() * 4);
    session.dir.Write("nan.wav", header);
    session->Assign(0, file);
    ASSERT_TRUE(WaitLoaded(*session, 0));
    session->Trigger(0);
    ASSERT_TRUE(WaitStopped(*session, 0));
    auto out = session.Finish();
    // NaN compares unequal to 0, so a NaN reaching the file would count as sounding here too.
    EXPECT_FALSE(FindSounding(out).any);
}

TEST(AudioBadInput, FileCutWhileStreamingStopsCleanly)
{
    Session session;
    const double rate = session->Spec().rate;
    std::string file = MakeTone(session.dir, "long.wav", {ToneFormat::Wav16, 48000, 2, 1.5, 1000, 0.5});
    session->Assign(0, file);
    ASSERT_TRUE(WaitLoaded(*session, 0));
    session->Trigger(0);
    // The file is cut to 1000 bytes once 0.55 s of the 1.5 s tone has gone out, while the rest is
    // still to be read.
    ASSERT_TRUE(WaitOutput(*session, 0.55));
    ASSERT_EQ(truncate(file.c_str(), 1000), 0);
    ASSERT_TRUE(WaitStopped(*session, 0));
    auto out = session.Finish();
    Sounding s = FindSounding(out);
    // Under 1.3 s of sound means playback ended before the file's full 1.5 s.
    EXPECT_LT(double(s.Frames()) / rate, 1.3) << "ended where the data ran out";
    // A gap of at most 2 silent frames inside the sound means playback did not stall before it
    // ended.
    EXPECT_LE(LongestGap(out, s.first, s.last), 2u);
}

TEST(AudioBadInput, FileGoneBeforeTheNextPassFailsTheSlot)
{
    Session session;
    std::string file = MakeTone(session.dir, "long.wav", {ToneFormat::Wav16, 48000, 2, 0.6, 1000, 0.5});
    session->Assign(0, file);
    ASSERT_TRUE(WaitLoaded(*session, 0));
    // With the loop on, the 0.6 s file has to be read again for a second pass; it is removed after
    // 0.2 s of output, during the first.
    session->SetLoop(0, true);
    session->Trigger(0);
    ASSERT_TRUE(WaitOutput(*session, 0.2));
    std::filesystem::remove(file);
    ASSERT_TRUE(WaitStopped(*session, 0));
    SlotInfo info = session->Info(0);
    EXPECT_EQ(info.status, SlotStatus::Failed);
    EXPECT_NE(info.reason, "");
    // A slot failed this way does not start again when triggered.
    session->Trigger(0);
    EXPECT_FALSE(session->IsPlaying(0));
}

// A header that reads past the bytes fetched first (an MP3 is looked at near its end as
// well) is parsed again with them, from its start.
TEST(AudioBadInput, AHeaderReadBeyondTheFirstBytesStillOpens)
{
    Session session;
    std::string file = MakeTone(session.dir, "long.mp3", {ToneFormat::Mp3, 44100, 2, 12, 1000, 0.5});
    // Checks that the generated 12 s MP3 is larger than 128 KiB before the test relies on it.
    ASSERT_GT(std::filesystem::file_size(file), 128u * 1024);
    session->Assign(0, file);
    ASSERT_TRUE(WaitLoaded(*session, 0));
    EXPECT_EQ(session->Info(0).status, SlotStatus::Ready) << session->Info(0).reason;
    // A duration within 0.1 s of 12 shows the file was measured to its end.
    EXPECT_NEAR(session->Info(0).durationSeconds, 12, 0.1);
}

// A dead network share: a FUSE folder (tests/support/hangfs) whose files hang in their
// open or in every read. Empty `why` once it is mounted.
class HangingShare
{
public:
    // The mount point is the folder "share" inside the test's own folder.
    explicit HangingShare(const TempDir& dir) : mount_(dir.File("share"))
    {
#ifdef TIRL_HANGFS
        // TIRL_HANGFS is the helper's path given at build time; without it the path is empty,
        // access fails and the test skips.
        std::string helper = TIRL_HANGFS;
#else
        std::string helper;
#endif
        if (access(helper.c_str(), X_OK) != 0 || access("/dev/fuse", R_OK | W_OK) != 0) {
            why = "no FUSE here (the helper or /dev/fuse is missing)";
            return;
        }
        std::filesystem::create_directory(mount_);
        // The child sends its output and errors to /dev/null and replaces itself with the helper
        // serving the mount point; 127 is its exit status when exec fails.
        pid_ = fork();
        if (pid_ == 0) {
            int null = ::open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execl(helper.c_str(), helper.c_str(), mount_.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        struct stat st
        {
        };
        // The mount counts as ready once hang-read.wav can be stat'ed; a helper that exits first,
        // or 10 s going by, leaves why set.
        if (!WaitUntil([&] { return stat(File("hang-read.wav").c_str(), &st) == 0 || Ended(); },
                       std::chrono::seconds(10)) ||
            Ended())
            why = "the FUSE folder could not be mounted";
    }
    ~HangingShare()
    {
        if (pid_ > 0) {
            // Every request still waiting fails once the helper has gone.
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        // MNT_DETACH unmounts lazily, so it does not fail while the folder is still in use.
        umount2(mount_.c_str(), MNT_DETACH);
    }
    std::string File(const std::string& name) const
    {
        return mount_ + "/" + name;
    }
    std::string why;

private:
    // True when there is no helper or it has exited; a reaped helper's pid_ becomes -1 so the
    // destructor kills nothing.
    bool Ended()
    {
        // WNOHANG checks for an exited helper without waiting for one still running.
        if (pid_ <= 0 || waitpid(pid_, nullptr, WNOHANG) != pid_)
            return pid_ <= 0;
        pid_ = -1;
        return true;
    }
    std::string mount_;
    pid_t pid_ = -1;
};

// Slot 0 hangs in every read of its header, slot 1 in its open; the others load and play
// as usual, a file assigned over a hanging one loads, and the engine still ends at once.
TEST(AudioBadInput, FilesThatHangHoldUpOnlyTheirOwnSlots)
{
    Session session;
    HangingShare share(session.dir);
    if (!share.why.empty())
        GTEST_SKIP() << share.why;
    std::string tone = MakeTone(session.dir, "tone.wav", {ToneFormat::Wav16, 48000, 2, 0.3, 1000, 0.5});
    session->Assign(0, share.File("hang-read.wav"));
    session->Assign(1, share.File("hang-open.wav"));
    // Every slot from 2 up to kSlotCount gets the same good tone.
    for (int slot = 2; slot < kSlotCount; ++slot)
        session->Assign(slot, tone);
    for (int slot = 2; slot < kSlotCount; ++slot) {
        ASSERT_TRUE(WaitLoaded(*session, slot)) << "slot " << slot;
        EXPECT_EQ(session->Info(slot).status, SlotStatus::Ready) << "slot " << slot;
    }
    // Both hanging slots are still Loading after every other slot has loaded.
    EXPECT_EQ(session->Info(0).status, SlotStatus::Loading);
    EXPECT_EQ(session->Info(1).status, SlotStatus::Loading);
    // Slots 2 to 9 play while slots 0 and 1 hang.
    for (int slot = 2; slot < 10; ++slot) {
        session->Trigger(slot);
        EXPECT_TRUE(session->IsPlaying(slot)) << "slot " << slot;
    }
    ASSERT_TRUE(WaitOutput(*session, 0.1));
    // Both hang for good: another file in their slots loads all the same.
    session->Assign(0, tone);
    session->Assign(1, tone);
    ASSERT_TRUE(WaitLoaded(*session, 0));
    ASSERT_TRUE(WaitLoaded(*session, 1));
    EXPECT_EQ(session->Info(0).status, SlotStatus::Ready);
    // Slot 0 is made to hang again, so the engine is destroyed with a hanging load pending.
    session->Assign(0, share.File("hang-read.wav"));

    // The flag is shared so a detached thread still has it after the test returns.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    // The engine is destroyed on its own thread so that a destructor that hangs cannot stop the
    // test.
    std::thread end([&session, ended] {
        session.engine.reset();
        *ended = true;
    });
    bool ends = WaitUntil([&] { return ended->load(); }, std::chrono::seconds(10));
    // The thread is joined if the engine ended in time and detached otherwise.
    ends ? end.join() : end.detach();
    ASSERT_TRUE(ends) << "the engine waited for a file that hangs";
    // The engine is already gone, so the output is read from the file directly rather than through
    // Finish.
    EXPECT_TRUE(FindSounding(session.output.Samples()).any);
}

} // namespace
} // namespace tirl::audio::test
