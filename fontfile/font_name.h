// How a font's name becomes the path that is opened: the default extension and the join with the
// start directory.
#pragma once

#include <string>

namespace fenro {

// The default extension of font files.
inline constexpr const char* kFontExtension = ".KDF";

// A name whose file part (after the last backslash) has no dot gets that part's first 8
// characters followed by ".KDF": FONT -> FONT.KDF, LONGFONTNAME -> LONGFONT.KDF, "" -> .KDF,
// FONTS\ROMAN -> FONTS\ROMAN.KDF. A name with a dot there is used as it stands.
std::string CompleteFontName(const std::string& name);

// startDir and name joined by exactly one backslash: C:\ and FONT.KDF give C:\FONT.KDF, C:\FONTS
// and FONT.KDF give C:\FONTS\FONT.KDF. Not cut: the caller refuses a path that does not fit.
std::string JoinFontPath(const std::string& startDir, const std::string& name);

}  // namespace fenro
