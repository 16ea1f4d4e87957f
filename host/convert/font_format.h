// The font formats `fenro --convert` and the page read and write: one row a format, with its
// names, its files' endings, whether it is read and written, and the page's button for it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace host {

enum class FontFormat { Kdf, Psf, Psfu, PsfGz, Bdf, Hex, Png, Pcf, Fnt, Otb, Ttf };

enum class FontReader { None, Own, FreeType };

struct FontFormatRow {
  FontFormat format;
  // As --from and --to take it; the first is the format's own name.
  std::vector<const char*> names;
  // In any case, the longest matching first: ".psf.gz" before ".gz" formats, ".psfu.gz" too.
  std::vector<const char*> endings;
  FontReader reader;
  bool written;
  // The text of the page's download button for a KDF as this format, or nullptr for none.
  const char* downloadButton;
};

// Every format, in the order the messages list their names.
const std::vector<FontFormatRow>& FontFormatRows();
const FontFormatRow& RowOf(FontFormat format);

// "kdf", "psf", "psfu", "psf.gz", "bdf", "hex", "png", "pcf", "fnt" (also "fon"), "otb", "ttf".
std::optional<FontFormat> FontFormatByName(const std::string& name);
// By the ending, in any case: .kdf, .psf, .psfu, .psf.gz (also .psfu.gz), .bdf, .hex, .png, .pcf,
// .pcf.gz, .fnt, .fon, .otb, .ttf.
std::optional<FontFormat> FontFormatOfPath(const std::string& path);
const char* FontFormatName(FontFormat format);
// "kdf, psf, ... or ttf": every name the options take.
std::string FontFormatNamesText();
// Read through FreeType: PCF, FNT/FON, OpenType bitmaps and TrueType.
bool ReadByFreeType(FontFormat format);
// The rows as a JSON array of {"name", "names", "endings", "reads", "writes", "button"}, for the
// page, which makes its inputs and buttons of them.
std::string FontFormatRowsJson();

}  // namespace host
