#include "font/otb.h"

#include <string>

#include "font/otb_strike.h"
#include "font/sfnt_tables.h"

namespace fenro {

std::vector<uint8_t> WriteOtb(const Font& font, const CodePage& page, std::string_view family,
                              CellSize cell) {
  SfntLayout layout{cell, page, std::string(family), {}, false, 0, 0, 0};
  layout.bounds.resize(kSfntGlyphs);
  const int ascent = layout.Ascent() * layout.UnitsPerDot();
  const int descent = layout.Descent() * layout.UnitsPerDot();
  for (std::size_t g = 1; g < layout.bounds.size(); ++g) {
    layout.bounds[g] = {false, 0, -descent, layout.Advance(), ascent};
  }
  // Glyph 0, .notdef, is blank; glyph 1 + n is code n's.
  std::vector<std::vector<uint32_t>> images;
  images.reserve(kSfntGlyphs);
  images.emplace_back(static_cast<std::size_t>(cell.height), 0);
  for (const Glyph& glyph : font) images.push_back(CellRowBits(glyph, cell));
  StrikeTables strike = WriteStrike(images, layout);

  // No glyf and loca: the font is its bitmaps alone, as FreeType and fontTools take it.
  std::vector<SfntTable> tables = CommonTables(layout);
  tables.push_back({"EBDT", std::move(strike.ebdt)});
  tables.push_back({"EBLC", std::move(strike.eblc)});
  return AssembleSfnt(std::move(tables));
}

}  // namespace fenro
