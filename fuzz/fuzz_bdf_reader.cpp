// The BDF reader on arbitrary text: it either refuses it with a FormatError naming a line or
// gives a font that holds (font_reader_checks.h).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "font/bdf.h"
#include "fuzz/font_reader_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fenro::SourceFont source;
  try {
    source = fenro::ReadBdf(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const fenro::FormatError& error) {
    fuzz::CheckMessage(error.what());
    return 0;
  }
  fuzz::CheckAcceptedFont(
      source,
      [](const fenro::Font& font, const fenro::CodePage& page) {
        return fenro::ReadBdf(fenro::WriteBdf(font, page, "Fenro"));
      },
      fuzz::Places::Kept);
  return 0;
}
