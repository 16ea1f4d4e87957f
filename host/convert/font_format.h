// The font formats `--convert` reads and writes, by name or by a file's name.
#pragma once

#include <optional>
#include <string>

namespace host {

enum class FontFormat { Kdf, Psf, Psfu, PsfGz, Bdf, Hex, Png, Pcf, Fnt, Otb, Ttf };

// "kdf", "psf", "psfu", "psf.gz", "bdf", "hex", "png", "pcf", "fnt" (also "fon"), "otb", "ttf".
std::optional<FontFormat> FontFormatByName(const std::string& name);
// By the ending, in any case: .kdf, .psf, .psfu, .psf.gz (also .psfu.gz), .bdf, .hex, .png, .pcf,
// .pcf.gz, .fnt, .fon, .otb, .ttf.
std::optional<FontFormat> FontFormatOfPath(const std::string& path);
const char* FontFormatName(FontFormat format);
// Read through FreeType: PCF, FNT/FON, OpenType bitmaps and TrueType.
bool ReadByFreeType(FontFormat format);

}  // namespace host
