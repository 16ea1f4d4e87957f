/*
 * Copies glyph bytes between a file image and the Font as they lie in memory.
 */
#include "font/kdf.h"

#include <algorithm>
#include <cstring>

namespace fenro {

KdfFont ReadKdf(const std::vector<uint8_t>& bytes) {
  KdfFont result;
  const std::size_t used = std::min(bytes.size(), sizeof(Font));
  if (used > 0) std::memcpy(result.font.data(), bytes.data(), used);
  // Rounds down: 100 bytes hold two whole 48-byte glyphs, so 254 are missing.
  result.missing = kFontGlyphs - static_cast<int>(used / kGlyphBytes);
  return result;
}

std::vector<uint8_t> WriteKdf(const Font& font) {
  const auto* begin = reinterpret_cast<const uint8_t*>(font.data());
  return std::vector<uint8_t>(begin, begin + sizeof(Font));
}

}  // namespace fenro
