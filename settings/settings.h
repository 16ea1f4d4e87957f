// The settings start-up fixes for the whole run, and the buffers it sets aside.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace fenro {

inline constexpr std::size_t kNameListEntries = 200;
inline constexpr std::size_t kNameEntryBytes = 13;

extern std::string CommandLine;  // the arguments, each followed by a blank, upper-cased, <= 80
extern std::string StartDir;     // the current directory at start: "C:\", "C:\FONTS"
extern bool MonoAdapter;
extern bool HerculesCard;
extern int GraphicsKind;     // handed to the preview's set-up, which decides by its own probe
extern std::string FontDir;  // the directory the font-name prompt lists, ending in "\"
extern bool IoFailed;        // the last file operation seen by CheckIo failed
// Room for 200 names of 13 bytes: a length byte and up to 12 characters each.
extern std::array<uint8_t, kNameListEntries * kNameEntryBytes> NameList;

// 1-based position of the option anywhere in CommandLine, 0 when it does not occur.
std::size_t OptionPos(const std::string& option);

void ResetSettings();

}  // namespace fenro
