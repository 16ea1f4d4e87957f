// The editor's own font file: the 12288 bytes of the Font, read and written as Get and Save do.
#pragma once

#include <cstdint>
#include <vector>

#include "font/glyph.h"

namespace fenro {

struct KdfFont {
  Font font{};
  int missing = 0;  // glyphs a short file does not hold in full, blank or partly read
};

// As Get: a short file fills the font from the start and leaves the rest blank; bytes past 12288
// are ignored.
KdfFont ReadKdf(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> WriteKdf(const Font& font);

}  // namespace fenro
