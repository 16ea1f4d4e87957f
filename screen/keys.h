// Key codes: one byte per key. Keys the console delivers as characters keep their code; the
// cursor and function keys, which arrive as 0 and a scan code, are translated by a fixed
// 24-entry table into codes 1..31; other extended keys give KeyNone.
#pragma once

#include <array>
#include <cstdint>

#include "pc/scan_codes.h"

namespace fenro {

inline constexpr uint8_t KeyNone = 0;
inline constexpr uint8_t KeyCtrlEnd = 1;
inline constexpr uint8_t KeyBackTab = 2;
inline constexpr uint8_t KeyF9 = 3;
inline constexpr uint8_t KeyRight = 4;
inline constexpr uint8_t KeyF2 = 5;
inline constexpr uint8_t KeyF5 = 6;
inline constexpr uint8_t KeyHome = 7;
inline constexpr uint8_t KeyBackspace = 8;
inline constexpr uint8_t KeyTab = 9;
inline constexpr uint8_t KeyLeft = 11;
inline constexpr uint8_t KeyEnter = 13;
inline constexpr uint8_t KeyPgUp = 14;
inline constexpr uint8_t KeyEnd = 15;
inline constexpr uint8_t KeyDown = 16;
inline constexpr uint8_t KeyPgDn = 17;
inline constexpr uint8_t KeyIns = 18;
inline constexpr uint8_t KeyDel = 19;
inline constexpr uint8_t KeyF3 = 23;
inline constexpr uint8_t KeyF4 = 24;
inline constexpr uint8_t KeyUp = 25;
inline constexpr uint8_t KeyF6 = 26;
inline constexpr uint8_t KeyEsc = 27;
inline constexpr uint8_t KeyF1 = 28;
inline constexpr uint8_t KeyF10 = 29;
inline constexpr uint8_t KeyCtrlPgUp = 30;
inline constexpr uint8_t KeyCtrlPgDn = 31;
inline constexpr uint8_t KeySpace = 32;

// Entry i of ScanCodes is translated to entry i of KeyCodes; the first match wins.
inline constexpr std::array<uint8_t, 24> ScanCodes = {
    pc::kScanCtrlEnd,  pc::kScanShiftTab, pc::kScanF9,       pc::kScanRight,    pc::kScanF2,
    pc::kScanF5,       pc::kScanHome,     pc::kScanLeft,     pc::kScanPgUp,     pc::kScanEnd,
    pc::kScanDown,     pc::kScanPgDn,     pc::kScanIns,      pc::kScanDel,      pc::kScanF3,
    pc::kScanF4,       pc::kScanUp,       pc::kScanF6,       pc::kScanF1,       pc::kScanF10,
    pc::kScanCtrlPgUp, pc::kScanCtrlPgDn, pc::kScanCtrlLeft, pc::kScanCtrlRight};
inline constexpr std::array<uint8_t, 24> KeyCodes = {
    KeyCtrlEnd, KeyBackTab, KeyF9,   KeyRight, KeyF2,       KeyF5,       KeyHome,    KeyLeft,
    KeyPgUp,    KeyEnd,     KeyDown, KeyPgDn,  KeyIns,      KeyDel,      KeyF3,      KeyF4,
    KeyUp,      KeyF6,      KeyF1,   KeyF10,   KeyCtrlPgUp, KeyCtrlPgDn, KeyBackTab, KeyTab};

// The last key read, shared by all parts of the program.
extern uint8_t LastKey;

// Waits for a key and stores its key code, translated as above.
void GetKey(uint8_t& key);
// Waits for a key and stores one console read as it comes: an extended key gives 0, and its
// scan code is what the next read of either kind returns.
void GetRawKey(uint8_t& key);
// The key code of an extended key's scan code.
uint8_t TranslateScanCode(uint8_t scan);

}  // namespace fenro
