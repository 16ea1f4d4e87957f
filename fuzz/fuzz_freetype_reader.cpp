// The FreeType reader (PCF, FNT/FON, OpenType bitmap and TrueType, gzip-packed as .pcf.gz is) on
// arbitrary bytes, under each code page it is checked with (it draws only the glyphs a page's
// codes want): it either refuses them with a FormatError or gives a font that holds
// (font_reader_checks.h), written as an OpenType bitmap font and read back through FreeType.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "font/otb.h"
#include "fuzz/font_reader_checks.h"
#include "host/convert/freetype_font.h"
#include "host/convert/gzip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::vector<fenro::CodePage> pages = fuzz::PagesToCheck();
  std::vector<uint8_t> bytes(data, data + size);
  try {
    if (host::IsGzip(bytes)) bytes = host::Gunzip(bytes);
  } catch (const fenro::FormatError& error) {
    fuzz::CheckMessage(error.what());
    return 0;
  }
  for (const fenro::CodePage& page : pages) {
    fenro::SourceFont source;
    try {
      source = host::ReadWithFreeType(bytes, std::nullopt, page);
    } catch (const fenro::FormatError& error) {
      fuzz::CheckMessage(error.what());
      continue;
    }
    fuzz::CheckAcceptedFontUnder(
        source, page, [](const fenro::Font& font, const fenro::CodePage& under) {
          return host::ReadWithFreeType(fenro::WriteOtb(font, under, "Fuzz"), std::nullopt, under);
        });
  }
  return 0;
}
