// The TrueType and OpenType bitmap writers on arbitrary glyphs, at any cell and under each code
// page the reader checks are made with: each file FreeType reads back, through the FreeType
// reader, into the same glyphs (cropped to the cell, as far as the page names their codes), with
// no code missing. The first two bytes pick the cell's width and height, the third the page, the
// next 12288 are the glyphs (blank where the input ends), and the rest, as printable ASCII, is
// the family.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "font/cell_size.h"
#include "font/otb.h"
#include "font/ttf.h"
#include "fuzz/font_reader_checks.h"
#include "host/convert/freetype_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::vector<fenro::CodePage> pages = fuzz::PagesToCheck();
  if (size < 3) return 0;
  const fenro::CellSize cell{1 + data[0] % fenro::kGlyphColumns, 1 + data[1] % fenro::kGlyphRows};
  const fenro::CodePage& page = pages[data[2] % pages.size()];
  std::size_t at = 3;
  fenro::Font font{};
  for (fenro::Glyph& glyph : font) {
    for (uint8_t& byte : glyph) byte = at < size ? data[at++] : 0;
    fenro::CropToCell(glyph, cell);
  }
  std::string family;
  for (; at < size; ++at) family += static_cast<char>(0x20 + data[at] % 0x5F);
  if (family.empty()) family = "Fuzz";
  const fenro::Font want = fuzz::AsNamed(font, page);
  for (const bool outlines : {true, false}) {
    const std::vector<uint8_t> bytes = outlines ? fenro::WriteTtf(font, page, family, cell)
                                                : fenro::WriteOtb(font, page, family, cell);
    try {
      const fenro::PlacedFont back =
          fenro::PlaceOnCells(host::ReadWithFreeType(bytes, cell, page), page, false);
      FUZZ_CHECK(back.font == want, outlines ? "the TrueType font reads back otherwise"
                                             : "the OpenType bitmap font reads back otherwise");
      FUZZ_CHECK(back.missing == 0, "a written font lacks glyphs");
    } catch (const std::exception& error) {
      fuzz::CheckMessage(error.what());
      FUZZ_CHECK(false, outlines ? "the TrueType font cannot be read back"
                                 : "the OpenType bitmap font cannot be read back");
    }
  }
  return 0;
}
