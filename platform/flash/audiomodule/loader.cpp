// The engine as the program has it: the module's engine behind Engine's calls. Without the
// module the program goes on as without a device, and says why once on stderr.
#include "loader.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tirl::audio {

namespace {

std::string ModulePath()
{
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    std::string exe(buf, static_cast<size_t>(n));
    return exe.substr(0, exe.rfind('/') + 1) + kModuleFile;
}

// A copy that broke off still maps, and dlopen then dies of SIGBUS on the pages past its
// end: a file that lacks bytes that its program headers load is refused first. Anything that
// is no ELF file of ours is left to dlopen to name.
std::string CutShort(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st;
    ElfW(Ehdr) header;
    std::vector<ElfW(Phdr)> segments;
    bool elf = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
               ::pread(fd, &header, sizeof header, 0) == ssize_t(sizeof header) &&
               std::equal(header.e_ident, header.e_ident + SELFMAG, ELFMAG) &&
               header.e_ident[EI_CLASS] == (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) &&
               header.e_phentsize == sizeof(ElfW(Phdr));
    bool whole = true;
    if (elf) {
        segments.resize(header.e_phnum);
        const ssize_t size = ssize_t(segments.size() * sizeof(ElfW(Phdr)));
        whole = ::pread(fd, segments.data(), size, header.e_phoff) == size;
        for (const ElfW(Phdr) & segment : segments)
            if (whole && segment.p_type == PT_LOAD)
                whole = segment.p_offset + segment.p_filesz <= std::uint64_t(st.st_size);
    }
    ::close(fd);
    return whole ? std::string() : path + ": the file is cut short";
}

} // namespace

LoadedModule LoadModule(const std::string& path)
{
    LoadedModule loaded;
    loaded.error = CutShort(path);
    if (!loaded.error.empty())
        return loaded;
    // Every library is bound now, so that one that is missing fails here and not in a call.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        loaded.error = dlerror();
        return loaded;
    }
    void* entry = dlsym(handle, kModuleEntry);
    if (!entry) {
        loaded.error = dlerror();
        dlclose(handle);
        return loaded;
    }
    loaded.make = reinterpret_cast<decltype(loaded.make)>(entry);
    return loaded;
}

const LoadedModule& ProgramModule()
{
    static const LoadedModule loaded = [] {
        std::string path = ModulePath();
        if (path.empty())
            return LoadedModule{nullptr, "the program's own folder is unknown"};
        return LoadModule(path);
    }();
    return loaded;
}

struct Engine::State
{
    std::unique_ptr<ModuleEngine> module;

    // Without the module: every call is accepted, nothing loads and nothing plays.
    std::string error;
    int periodFrames = 0;
    mutable std::mutex slotsMutex;
    std::array<SlotInfo, kSlotCount> slots;
    std::atomic<std::uint64_t> changes{0};
};

Engine::Engine(int periodFrames) : state_(std::make_unique<State>())
{
    State& s = *state_;
    const LoadedModule& loaded = ProgramModule();
    if (loaded.make)
        s.module.reset(loaded.make(periodFrames));
    if (s.module)
        return;
    s.error =
        "the sound engine did not load: " + (loaded.make ? std::string("it did not start") : loaded.error);
    s.periodFrames = periodFrames;
    std::fprintf(stderr, "TIRL: %s; the player cannot sound\n", s.error.c_str());
}

Engine::~Engine() = default;

bool Engine::HasDevice() const
{
    return state_->module && state_->module->HasDevice();
}

std::string Engine::DeviceError() const
{
    return state_->module ? state_->module->DeviceError() : state_->error;
}

DeviceSpec Engine::Spec() const
{
    // What it would ask a device for.
    return state_->module ? state_->module->Spec() : DeviceSpec{48000, 2, state_->periodFrames};
}

void Engine::Assign(int slot, const std::string& hostPath)
{
    State& s = *state_;
    if (s.module)
        return s.module->Assign(slot, hostPath);
    if (slot < 0 || slot >= kSlotCount)
        return;
    {
        std::lock_guard lock(s.slotsMutex);
        SlotInfo& info = s.slots[slot];
        info = SlotInfo{};
        if (!hostPath.empty())
            info.status = SlotStatus::Failed, info.reason = "no sound engine";
    }
    s.changes.fetch_add(1, std::memory_order_release);
}

void Engine::SetSlotVolume(int slot, int percent)
{
    if (state_->module)
        state_->module->SetSlotVolume(slot, percent);
}

void Engine::SetLoop(int slot, bool loop)
{
    if (state_->module)
        state_->module->SetLoop(slot, loop);
}

void Engine::SetMasterVolume(int percent)
{
    if (state_->module)
        state_->module->SetMasterVolume(percent);
}

void Engine::SetSwitch(bool on)
{
    if (state_->module)
        state_->module->SetSwitch(on);
}

void Engine::Trigger(int slot)
{
    if (state_->module)
        state_->module->Trigger(slot);
}

void Engine::Stop(int slot)
{
    if (state_->module)
        state_->module->Stop(slot);
}

void Engine::StopAll()
{
    if (state_->module)
        state_->module->StopAll();
}

SlotInfo Engine::Info(int slot) const
{
    const State& s = *state_;
    if (s.module)
        return s.module->Info(slot);
    if (slot < 0 || slot >= kSlotCount)
        return SlotInfo{};
    std::lock_guard lock(s.slotsMutex);
    return s.slots[slot];
}

bool Engine::IsPlaying(int slot) const
{
    return state_->module && state_->module->IsPlaying(slot);
}

std::uint64_t Engine::ChangeCount() const
{
    return state_->module ? state_->module->ChangeCount() : state_->changes.load(std::memory_order_acquire);
}

void Engine::SetChangeWatch(std::function<void()> watch)
{
    // Nothing changes on a thread of its own without the module: the watch is never called.
    if (state_->module)
        state_->module->SetChangeWatch(std::move(watch));
}

MixCounters Engine::Counters() const
{
    return state_->module ? state_->module->Counters() : MixCounters{};
}

} // namespace tirl::audio
