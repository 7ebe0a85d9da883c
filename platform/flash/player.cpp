/*
 * Keeps the state that the movie's variables describe: each slot's file, volume and loop flag, and
 * the player's output switch, master volume and pre values. Each change is mirrored into the audio
 * engine once the engine exists. SetVariable parses names and values, and Bind maps a Windows path
 * to a host path, starting the engine when a mapping is found. StartEngine replays the stored
 * state into a new engine. Every change the view shows that does not come from the engine raises
 * revision_, which the view compares to decide whether to repaint.
 */
#include "flash/player.h"

#include "win/winpath.h"

#include <algorithm>

namespace tirl::flash {

std::optional<int> ParseWhole(const std::string& text)
{
    // At most nine digits are taken, so 999999999 is the largest result and v * 10 cannot overflow
    // an int.
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

namespace {

// The slot number that ends a variable name such as "se_vol_7", written without leading zeros.
std::optional<int> SlotSuffix(const std::string& name, const std::string& prefix)
{
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    std::string digits = name.substr(prefix.size());
    // Leading zeros are refused so that each slot has only one name: "se_vol_07" is ignored, while
    // "se_vol_0" is slot 0.
    if (digits.size() > 1 && digits[0] == '0')
        return std::nullopt;
    auto n = ParseWhole(digits);
    if (!n || *n >= kSlotCount)
        return std::nullopt;
    return n;
}

// A volume: a whole number with an optional sign, limited to 0-100 however long it is, so
// a stored volume out of range plays at the nearer end instead of being dropped.
std::optional<int> Percent(const std::string& value)
{
    // i skips one leading sign. A lone "+" or "-" then has no digits and gives nothing, as an
    // empty string does.
    size_t i = value.empty() || (value[0] != '+' && value[0] != '-') ? 0 : 1;
    const bool negative = i == 1 && value[0] == '-';
    if (i == value.size())
        return std::nullopt;
    int v = 0;
    for (; i < value.size(); ++i) {
        if (value[i] < '0' || value[i] > '9')
            return std::nullopt;
        // v stops at 101, so a long number cannot overflow: "250" goes 2, 25, 101 and then becomes
        // 100 after the final clamp. Any negative number gives 0.
        v = std::min(101, v * 10 + (value[i] - '0'));
    }
    return negative ? 0 : std::min(v, 100);
}

std::string FileName(const std::string& windowsPath)
{
    // Both kinds of separator count: a path ending in "\a.wav" gives "a.wav". A path with neither
    // is returned whole.
    auto cut = windowsPath.find_last_of("\\/");
    return cut == std::string::npos ? windowsPath : windowsPath.substr(cut + 1);
}

} // namespace

Player::Player() = default;

void Player::StartEngine()
{
    // Only the first call creates the engine, and every later call, including each Engine() call,
    // returns here.
    if (engine_)
        return;
    engine_ = std::make_unique<audio::Engine>();
    // No file is bound before the engine exists (a bind starts it), so what the slots hold
    // so far is their volume and loop flag.
    for (int i = 0; i < kSlotCount; ++i) {
        engine_->SetSlotVolume(i, slots_[i].volume);
        engine_->SetLoop(i, slots_[i].loop);
    }
    engine_->SetMasterVolume(masterVolume_);
    engine_->SetSwitch(switchOn_);
    if (changeWatch_)
        engine_->SetChangeWatch(changeWatch_);
    ++revision_;
}

void Player::SetChangeWatch(std::function<void()> watch)
{
    changeWatch_ = std::move(watch);
    // Before the engine exists the watch is only kept, and StartEngine hands it over later.
    if (engine_)
        engine_->SetChangeWatch(changeWatch_);
}

Player::~Player() = default;

void Player::SetVariable(const std::string& name, const std::string& value)
{
    if (name == "currentFn") {
        pendingFile_ = value;
        return;
    }
    if (name == "currentIndex") {
        // Each file pairs with the index that follows it; an index alone binds nothing.
        auto file = std::move(pendingFile_);
        // A moved-from optional still holds a value, so the reset is what lets the next index find
        // no file.
        pendingFile_.reset();
        auto slot = ParseWhole(value);
        // An index that does not parse, or that is 20 or more, still uses up the pending file.
        if (file && slot && *slot < kSlotCount)
            Bind(*slot, *file);
        return;
    }
    if (auto n = SlotSuffix(name, "se_vol_")) {
        if (auto v = Percent(value)) {
            slots_[*n].volume = *v;
            if (engine_)
                engine_->SetSlotVolume(*n, *v);
            ++revision_;
        }
        return;
    }
    if (auto n = SlotSuffix(name, "loopFlag_")) {
        // Only the exact words true and false count; any other value leaves both the flag and the
        // revision unchanged.
        if (value == "true" || value == "false") {
            slots_[*n].loop = value == "true";
            if (engine_)
                engine_->SetLoop(*n, slots_[*n].loop);
            ++revision_;
        }
        return;
    }
    if (name == "playerSoundSwitch") {
        if (value == "on" || value == "off") {
            switchOn_ = value == "on";
            if (engine_)
                engine_->SetSwitch(switchOn_);
            ++revision_;
        }
        return;
    }
    if (name == "playerSoundVol") {
        // The slot volume track bar sends a date here; only a number changes the volume.
        if (auto v = Percent(value)) {
            masterVolume_ = *v;
            if (engine_)
                engine_->SetMasterVolume(*v);
            ++revision_;
        }
        return;
    }
    if (name == "preSwitch") {
        // preSwitch is stored as given, with no check. preVol keeps the text of the clamped
        // number, so "150" is stored as "100".
        preSwitch_ = value;
        ++revision_;
        return;
    }
    if (name == "preVol") {
        if (auto v = Percent(value)) {
            preVol_ = std::to_string(*v);
            ++revision_;
        }
    }
}

void Player::Bind(int slot, const std::string& windowsPath)
{
    Slot& s = slots_[slot];
    s.path = windowsPath;
    s.name = FileName(windowsPath);
    // An empty path unbinds the slot and is not marked unresolved. A path that HostPath cannot map
    // marks the slot unresolved and does not start the engine.
    auto host = windowsPath.empty() ? std::nullopt : tirl::win::HostPath(windowsPath);
    s.unresolved = !windowsPath.empty() && !host;
    if (host)
        StartEngine();
    // An unmapped path reaches a running engine as "", which clears the file the slot held there.
    if (engine_)
        engine_->Assign(slot, host.value_or(""));
    ++revision_;
}

void Player::ClearSlots()
{
    pendingFile_.reset();
    for (int i = 0; i < kSlotCount; ++i) {
        // Slot{} resets the path, the name, the volume to 100 and loop to off. A running engine
        // gets the same defaults, while the switch and master volume are left alone.
        slots_[i] = Slot{};
        if (!engine_)
            continue;
        engine_->Assign(i, "");
        engine_->SetSlotVolume(i, 100);
        engine_->SetLoop(i, false);
    }
    ++revision_;
}

void Player::Press(int slot)
{
    if (slot >= 0 && slot < kSlotCount)
        Engine().Trigger(slot);
}

void Player::StopAll()
{
    if (engine_)
        engine_->StopAll();
}

int Player::SlotForKey(unsigned vk)
{
    if (vk >= '0' && vk <= '9')
        return int(vk - '0');
    // 0xBA is the code that VirtualKey gives for ';' and ':', so that key plays slot 19.
    static const unsigned kSecondRow[] = {'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', 0xBA};
    for (int i = 0; i < 10; ++i)
        if (kSecondRow[i] == vk)
            return 10 + i;
    return -1;
}

const char* Player::KeyLabel(int slot)
{
    static const char* kLabels[kSlotCount] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
                                              "A", "S", "D", "F", "G", "H", "J", "K", "L", ";"};
    // A slot out of range gets an empty label.
    return slot >= 0 && slot < kSlotCount ? kLabels[slot] : "";
}

} // namespace tirl::flash
