#pragma once
#include "vcl/sysutils.h"

#include <cstdint>

// What every window of the program shares: the settings record, the program path and the
// program directory, and the record's trip to and from settings.ini and the Run value.
struct TSettingRec
{
    std::int32_t clickstyle = 0;
    bool shiftclick = false;
    bool autorun = false;
    bool minimize = false;
    bool mic = false;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t w = 0;
    std::int32_t h = 0;
    std::int32_t volumn = 0;
    bool soundswitch = false;
    String player;
    String startplayer;
    bool keypanel = false;
};

// The board's key slots, "0" to ";".
constexpr int kSlotCount = 20;

extern TSettingRec Settings;
extern String ProgramPath; // the module file name, a Windows path
extern String ProgramDir;  // ProgramPath up to and including its last backslash

// ProgramPath up to and including its last "\" (or the drive colon).
String ExtractFilePath(const String& path);
// `text` with every occurrence of `what` taken out, matched exactly (one pass, left to right).
String DeleteAll(String text, const String& what);

void LoadSettings();
void SaveSettings();
