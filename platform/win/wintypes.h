#pragma once
#include <cstdint>

// The few Windows types that the program's code and the stand-ins speak in.
using BOOL = int;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = unsigned int;
using BYTE = std::uint8_t;
using REGSAM = std::uint32_t;
using HWND = void*;
using HINSTANCE = std::intptr_t;
struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;

constexpr int MAX_PATH = 260;
constexpr int SW_SHOWNORMAL = 1;
