// A font as the formats of the field hold it: any number of glyphs of any size, each naming the
// characters it stands for. Readers produce it; PlaceOnCells turns it into the editor's Font.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "font/cell_size.h"
#include "font/code_page.h"
#include "font/glyph.h"

namespace fenro {

struct SourceGlyph {
  std::vector<char32_t> characters;  // Unicode, or the font's own codes when it has no Unicode
  std::string name;                  // how a message names it, such as "glyph 65" or "U+0041"
  int width = 0;
  int height = 0;
  // Where its top-left dot goes on the 24 x 16 cell, column and row from 0; the reader's
  // placement rule decides, and it may lie outside the cell.
  int left = 0;
  int top = 0;
  std::vector<uint8_t> rows;  // height rows of (width + 7) / 8 bytes, high bit leftmost
  // Where the file keeps it, for formats that hold glyphs at places of their own (a PSF's glyph
  // index, the code of a BDF's unencoded "codeXX"): the code it goes back to when the code page
  // gives that code no character of its own. -1 where the format keeps no place.
  int position = -1;

  int RowBytes() const { return (width + 7) / 8; }
  bool Dot(int x, int y) const {
    return (rows[static_cast<std::size_t>(y * RowBytes() + x / 8)] & (0x80 >> (x % 8))) != 0;
  }
};

struct SourceFont {
  std::vector<SourceGlyph> glyphs;
  bool unicode = false;  // the glyphs name Unicode characters, not the font's own codes
  // The cell the font declares (a PSF's glyph size, a BDF's box), which a conversion keeps;
  // none for formats without one.
  std::optional<CellSize> cell;
  // The character set the font declares for its own codes, for a font that names codes rather
  // than characters: a BDF's or PCF's CHARSET_REGISTRY-CHARSET_ENCODING ("KOI8-R",
  // "ISO8859-5"), a Windows font's charset by its code page ("CP1251"). Empty where it declares
  // none. (An ISO8859-1 font's codes are also Unicode's first 256.)
  std::string charset;
};

// Input a reader cannot take: where (such as "offset 12" or "line 7") and what is wrong.
class FormatError : public std::runtime_error {
 public:
  FormatError(const std::string& where, const std::string& what)
      : std::runtime_error(where + ": " + what) {}
};
std::string OffsetText(std::size_t offset);
std::string LineText(std::size_t line);

// A glyph that does not fit the cell, when cropping was not asked for.
class SizeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PlacedFont {
  Font font{};
  int missing = 0;       // codes whose character no glyph names, left blank
  int uncharted = 0;     // codes the code page gives no character and no glyph holds, left blank
  int unplaced = 0;      // glyphs of the source on no code at all
  int cropped = 0;       // glyphs whose box left the cell, cut to it
  CellSize reach{1, 1};  // the cell from the top left that holds the boxes of the glyphs placed
};

// The glyph for each of the 256 codes: the one naming the code's character under the code page,
// or for a font without Unicode the one naming the code itself. Where the format keeps glyphs at
// positions, the glyph at the code's position is taken first when it names that character, and
// a code with no character of its own (none at all, or one another code stands for) takes the
// glyph at its position, so that what was written at a code comes back there. Else the first
// glyph naming the character. Throws SizeError for a glyph whose box leaves the cell, unless crop
// asks to drop what lies outside.
PlacedFont PlaceOnCells(const SourceFont& source, const CodePage& page, bool crop);

// A font whose glyphs name codes of its own charset, its glyphs named instead by the characters
// the charset's code page gives those codes. Each glyph keeps its first code as its position, so
// a code the page gives no character is not lost; codes past 255 name nothing.
SourceFont NamedThrough(SourceFont font, const CodePage& charset);
// One glyph so named, for a reader that sees the glyphs one at a time.
void NameThrough(SourceGlyph& glyph, const CodePage& charset);

}  // namespace fenro
