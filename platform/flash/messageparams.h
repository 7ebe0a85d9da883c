#pragma once
// How the control's input messages pack their parameters (layer-internal), as Windows does:
// the widget packs them, the control's default window procedure reads them.
#include <cstdint>

namespace tirl::flash {

// wParam of a mouse message: the buttons held and the modifier keys.
constexpr std::uintptr_t MK_LBUTTON = 0x0001;
constexpr std::uintptr_t MK_RBUTTON = 0x0002;
constexpr std::uintptr_t MK_SHIFT = 0x0004;
constexpr std::uintptr_t MK_CONTROL = 0x0008;
constexpr std::uintptr_t MK_MBUTTON = 0x0010;

// lParam of a mouse message: the point in the control's window.
inline int LoX(std::intptr_t l)
{
    return static_cast<std::int16_t>(l & 0xFFFF);
}
inline int HiY(std::intptr_t l)
{
    return static_cast<std::int16_t>((l >> 16) & 0xFFFF);
}

constexpr std::intptr_t kKeyWasDown = std::intptr_t(1) << 30;  // lParam bit: an auto-repeat
constexpr std::intptr_t kKeyReleased = std::intptr_t(1) << 31; // lParam bit: key up

} // namespace tirl::flash
