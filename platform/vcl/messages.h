/*
 * Message numbers, the message record a window procedure receives, and the packing of two 16-bit
 * values into one LParam.
 */
#pragma once
// Window messages as a control's window procedure receives them.
#include <cstdint>
#include <functional>

constexpr unsigned WM_KEYDOWN = 256;
constexpr unsigned WM_KEYUP = 257;
constexpr unsigned WM_CHAR = 258;
constexpr unsigned WM_MOUSEMOVE = 512;
constexpr unsigned WM_LBUTTONDOWN = 513;
constexpr unsigned WM_LBUTTONUP = 514;
constexpr unsigned WM_LBUTTONDBLCLK = 515;
constexpr unsigned WM_RBUTTONDOWN = 516;
constexpr unsigned WM_RBUTTONUP = 517;
constexpr unsigned WM_RBUTTONDBLCLK = 518;

inline std::intptr_t MAKELPARAM(int lo, int hi)
{
    // Each value keeps only its low 16 bits, lo at the bottom and hi above it: MAKELPARAM(10, 20)
    // gives 20 × 65536 + 10 = 1310730.
    return static_cast<std::intptr_t>((static_cast<std::uint32_t>(hi & 0xFFFF) << 16) | (lo & 0xFFFF));
}

struct TMessage
{
    unsigned Msg = 0;
    std::uintptr_t WParam = 0;
    std::intptr_t LParam = 0;
    std::intptr_t Result = 0;
};
using TWndMethod = std::function<void(TMessage& Message)>;
