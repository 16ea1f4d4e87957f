// The FreeType reader (PCF, FNT/FON, OpenType bitmap and TrueType, gzip-packed as .pcf.gz is) on
// arbitrary bytes: it either refuses them with a FormatError or gives a font that holds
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
  std::vector<uint8_t> bytes(data, data + size);
  fenro::SourceFont source;
  try {
    if (host::IsGzip(bytes)) bytes = host::Gunzip(bytes);
    source = host::ReadWithFreeType(bytes, std::nullopt);
  } catch (const fenro::FormatError& error) {
    fuzz::CheckMessage(error.what());
    return 0;
  }
  fuzz::CheckAcceptedFont(source, [](const fenro::Font& font, const fenro::CodePage& page) {
    return host::ReadWithFreeType(fenro::WriteOtb(font, page, "Fuzz"), std::nullopt);
  });
  return 0;
}
