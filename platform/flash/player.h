#pragma once
// The player that runs inside the movie control (layer-internal): it keeps what the movie
// variables describe and plays the twenty slots through the audio engine.
#include "flash/audio/engine.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tirl::flash {

constexpr int kSlotCount = audio::kSlotCount;

struct Slot
{
    std::string path;        // the Windows path last bound, as received
    std::string name;        // its file name, for the view
    bool unresolved = false; // the path names no host file
    int volume = 100;
    bool loop = false;
};

class Player
{
public:
    Player();
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // One movie variable; unknown names and values that are not of their kind are ignored,
    // volumes are limited to 0-100.
    void SetVariable(const std::string& name, const std::string& value);

    // A new movie starts with empty slots; the output switch and master volume stay.
    void ClearSlots();

    void Press(int slot); // plays, restarts or stops as the engine's trigger rule says
    void StopAll();

    const Slot& SlotAt(int slot) const { return slots_[slot]; }
    bool SwitchOn() const { return switchOn_; }
    int MasterVolume() const { return masterVolume_; }
    const std::string& PreSwitch() const { return preSwitch_; }
    const std::string& PreVol() const { return preVol_; }

    // The engine, and the sound libraries and device behind it, open on first need: a bind
    // of a file, a press, or the view once it has shown the window (so that the window does
    // not wait for the device). Engine() opens it; StartedEngine() does not.
    void StartEngine();
    const audio::Engine* StartedEngine() const { return engine_.get(); }
    audio::Engine& Engine()
    {
        StartEngine();
        return *engine_;
    }
    const audio::Engine& Engine() const { return const_cast<Player*>(this)->Engine(); }
    // Handed to the engine once it opens: called from its threads when what it shows changed.
    void SetChangeWatch(std::function<void()> watch);
    // Grows with every change the view shows that does not come from the engine.
    std::uint64_t Revision() const { return revision_; }

    // Slots 0-9 play on the keys '0'..'9', slots 10-19 on A S D F G H J K L ;.
    static int SlotForKey(unsigned virtualKey);
    static const char* KeyLabel(int slot);

private:
    void Bind(int slot, const std::string& windowsPath);

    std::unique_ptr<audio::Engine> engine_;
    std::function<void()> changeWatch_;
    std::array<Slot, kSlotCount> slots_;
    std::optional<std::string> pendingFile_;
    bool switchOn_ = true;
    int masterVolume_ = 100;
    std::string preSwitch_;
    std::string preVol_;
    std::uint64_t revision_ = 0;
};

// A whole number as the movie variables write it (decimal digits only), or nothing.
std::optional<int> ParseWhole(const std::string& text);

} // namespace tirl::flash
