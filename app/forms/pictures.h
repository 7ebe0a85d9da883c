#pragma once
#include "uCommon.h"
#include "vcl/graphics.h"

// The program's pictures, drawn rather than stored.
namespace pictures {
TBitmap MainImage(int index);  // ilMain, 16 x 16: 0 play, 1 save, 2 about, 3 exit, 4 web, 5 group
TBitmap KeyPicture(int slot);  // ilPlayList, 24 x 24: the key character in yellow to orange
TBitmap PianoKeys();           // the key-panel toggle, 16 x 16, background in the bottom left pixel
TBitmap Speaker(bool crossed); // 16 x 16: a loudspeaker, crossed by a red prohibition sign
TBitmap Microphone(bool crossed);
extern const char* const kKeyNames[kSlotCount]; // "0" … "9", "A", "S", … "L", ";"
} // namespace pictures
