// The font file and the Get and Save commands. A font file is exactly the 12288 bytes of TheFont,
// 256 glyphs of 48 bytes in code order, with no header; it is read and written in the directory
// that was current at start-up.
#pragma once

#include <string>

#include "font/glyph.h"
#include "screen/console.h"

namespace fenro {

inline constexpr int kFontFileBytes = 12288;  // one record: one whole font

// The font's file name as the last Get or Save completed it; empty at start. It holds a long name
// whole (up to 240 characters) rather than cutting it into the name of another file.
extern std::string FontName;
// The path last opened (or refused): StartDir and FontName joined by one backslash, at most 240
// characters.
extern std::string FontPath;
// The one file variable for font files, with a record size of 12288.
extern FileVar FontFile;
// The font as the last Get or Save left it (blank before the first): what the file it came from
// or went to holds, as far as this run knows. The editor compares with it to tell unsaved work.
extern Font KeptFont;

// True when TheFont holds changes that no Get or Save has seen since.
bool FontChangedSinceKept();

// IoFailed := the last file operation failed. Reading the result clears it, so every file
// operation here is followed by CheckIo.
void CheckIo();

// The Get command: asks for a name (listing first), blanks TheFont and reads the file into it.
// Esc at the prompt leaves the blank font. Whatever it ends with becomes KeptFont.
void GetFont();
// Opens path, announces it in the banner box and reads one font record into TheFont. A file that
// cannot be opened or read is reported in the message box, and TheFont is then blank; a short
// file is not an error.
void ReadFont(const std::string& path);
// The Save command: asks for a name (typing first, the current name offered) and writes TheFont
// to that file. Any failure, of the create, the write or the close, is reported in the message
// box, and the file that was there before is left as it was. A Save that put the font in place
// but left other names of the old file (hard links) with the old font says so in the box too,
// and counts as saved; a saved font becomes KeptFont. False when a failure was reported; a save
// abandoned at the prompt is none.
bool SaveFont();

void ResetFontFileState();

}  // namespace fenro
