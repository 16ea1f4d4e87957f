// The PSF reader (PSF1 and PSF2, and gzip-packed input as .psf.gz is) on arbitrary bytes: it
// either refuses them with a FormatError or gives a font that holds (font_reader_checks.h).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "font/psf.h"
#include "fuzz/font_reader_checks.h"
#include "host/convert/gzip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  fenro::SourceFont source;
  try {
    if (host::IsGzip(bytes)) bytes = host::Gunzip(bytes);
    source = fenro::ReadPsf(bytes);
  } catch (const fenro::FormatError& error) {
    fuzz::CheckMessage(error.what());
    return 0;
  }
  fuzz::CheckAcceptedFont(
      source,
      [](const fenro::Font& font, const fenro::CodePage& page) {
        return fenro::ReadPsf(fenro::WritePsf2(font, &page));
      },
      fuzz::Places::Kept);
  return 0;
}
