// The PC keyboard's scan codes of the keys that arrive as an extended key (a read of 0, then the
// scan code), as the BIOS reports them. Every front-end turns its keys into these, the program
// translates them into its key codes, and the page's script is given them at build time.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace pc {

inline constexpr uint8_t kScanCtrlAt = 3;  // Ctrl-@: a read of 0, then 3
inline constexpr uint8_t kScanShiftTab = 15;
inline constexpr uint8_t kScanF1 = 59;
inline constexpr uint8_t kScanF2 = 60;
inline constexpr uint8_t kScanF3 = 61;
inline constexpr uint8_t kScanF4 = 62;
inline constexpr uint8_t kScanF5 = 63;
inline constexpr uint8_t kScanF6 = 64;
inline constexpr uint8_t kScanF7 = 65;
inline constexpr uint8_t kScanF8 = 66;
inline constexpr uint8_t kScanF9 = 67;
inline constexpr uint8_t kScanF10 = 68;
inline constexpr uint8_t kScanHome = 71;
inline constexpr uint8_t kScanUp = 72;
inline constexpr uint8_t kScanPgUp = 73;
inline constexpr uint8_t kScanLeft = 75;
inline constexpr uint8_t kScanCentre = 76;  // the keypad's 5 without Num Lock
inline constexpr uint8_t kScanRight = 77;
inline constexpr uint8_t kScanEnd = 79;
inline constexpr uint8_t kScanDown = 80;
inline constexpr uint8_t kScanPgDn = 81;
inline constexpr uint8_t kScanIns = 82;
inline constexpr uint8_t kScanDel = 83;
inline constexpr uint8_t kScanCtrlLeft = 115;
inline constexpr uint8_t kScanCtrlRight = 116;
inline constexpr uint8_t kScanCtrlEnd = 117;
inline constexpr uint8_t kScanCtrlPgDn = 118;
inline constexpr uint8_t kScanCtrlHome = 119;
inline constexpr uint8_t kScanCtrlPgUp = 132;
inline constexpr uint8_t kScanF11 = 133;  // the enhanced keyboard's, numbered after the others
inline constexpr uint8_t kScanF12 = 134;

// The scan code of function key F1 to F12.
constexpr uint8_t FunctionKeyScanCode(int n) {
  if (n == 11) return kScanF11;
  if (n == 12) return kScanF12;
  return static_cast<uint8_t>(kScanF1 + n - 1);  // F1 to F10 follow one another
}

// The scan codes of the letter keys, A to Z: Alt with a letter is an extended key, its letter's.
inline constexpr std::array<uint8_t, 26> kLetterScanCodes = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                             36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                             31, 20, 22, 47, 17, 45, 21, 44};

// The scan code of the letter key of `ch` (either case), if `ch` is a letter.
constexpr std::optional<uint8_t> LetterScanCode(char32_t ch) {
  if (ch >= U'a' && ch <= U'z') return kLetterScanCodes[ch - U'a'];
  if (ch >= U'A' && ch <= U'Z') return kLetterScanCodes[ch - U'A'];
  return std::nullopt;
}

}  // namespace pc
