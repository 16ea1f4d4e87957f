/*
 * Converts between the bytes of a PSF font and the program's glyph types. Reading picks a parser
 * by the magic; each parser checks the header and the room for the glyph rows before it copies
 * any, then either walks the Unicode table with one offset that runs on from glyph to glyph, or
 * names the glyphs by position. A fault throws with its byte offset, so no partial font is
 * returned. Writing appends the header, the glyphs and the optional table in file order.
 */
#include "font/psf.h"

#include <cstdio>
#include <string>

#include "font/input_limits.h"
#include "font/utf8.h"

namespace fenro {
namespace {

constexpr uint8_t kPsf1Magic[2] = {0x36, 0x04};
constexpr uint8_t kPsf2Magic[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr uint8_t kPsf1Has512 = 0x01;
constexpr uint8_t kPsf1HasTable = 0x02;
constexpr uint8_t kPsf1HasSequences = 0x04;  // a table with sequences: a table all the same
constexpr uint8_t kPsf1LargestMode = 0x05;   // no other bit, and never both table bits
constexpr uint32_t kPsf2HasTable = 0x01;
constexpr uint32_t kPsf2HeaderSize = 32;
constexpr uint8_t kPsf2Separator = 0xFF;
constexpr uint8_t kPsf2SequenceStart = 0xFE;
constexpr uint16_t kPsf1Separator = 0xFFFF;
constexpr uint16_t kPsf1SequenceStart = 0xFFFE;

// Unchecked: the caller makes sure that at + 3 lies inside bytes. The casts come before the shifts
// because a byte promoted to int could run into the sign bit at << 24.
uint32_t Le32(const std::vector<uint8_t>& bytes, std::size_t at) {
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

void PutLe32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// One UTF-8 character at bytes[at], at advanced past it; bytes that are no strict UTF-8 are a
// fault of the table.
char32_t TakeUtf8(const std::vector<uint8_t>& bytes, std::size_t& at) {
  const Utf8Character ch = DecodeUtf8(bytes, at);
  // Thrown before at moves, so the offset named is where the bad character starts.
  if (!ch.code) throw FormatError(OffsetText(at), "not UTF-8 in the Unicode table");
  at += ch.length;
  return *ch.code;
}

// Copies glyphBytes bytes from at without a bounds check; both readers compare the file's size
// with the whole glyph area first.
SourceGlyph GlyphAt(const std::vector<uint8_t>& bytes, std::size_t at, std::size_t index, int width,
                    int height, std::size_t glyphBytes) {
  SourceGlyph glyph;
  glyph.name = "glyph " + std::to_string(index);
  glyph.position = static_cast<int>(index);  // within the cap of glyphs
  glyph.width = width;
  glyph.height = height;
  glyph.rows.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    bytes.begin() + static_cast<std::ptrdiff_t>(at + glyphBytes));
  return glyph;
}

// Adds a character the table gives glyph i, within the cap of all characters a font names.
void AddCharacter(SourceFont& font, std::size_t i, char32_t ch, std::size_t& named,
                  std::size_t at) {
  // named runs over the whole font, not one glyph, and is raised before the test: exactly
  // kMostCharacters pass and the next one throws. Characters inside sequences never get here, so
  // they don't count.
  if (++named > kMostCharacters) {
    throw FormatError(OffsetText(at), "a Unicode table of more than " + CharacterCountCapText());
  }
  font.glyphs[i].characters.push_back(ch);
}

// For fonts without a table: font.unicode is left unset here, as these numbers are codes rather
// than characters read from the file.
void NameByPosition(SourceFont& font) {
  for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
    font.glyphs[i].characters.push_back(static_cast<char32_t>(i));
  }
}

SourceFont ReadPsf1(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 4) throw FormatError(OffsetText(bytes.size()), "the PSF1 header is cut short");
  const uint8_t mode = bytes[2];
  const int height = bytes[3];
  const std::size_t count = (mode & kPsf1Has512) ? 512 : 256;
  // Rows are 8 dots wide, one byte each, so the height is also the glyph's size: 256 glyphs 16
  // dots high need 4 + 256 * 16 = 4100 bytes.
  const std::size_t glyphBytes = static_cast<std::size_t>(height);
  if (mode > kPsf1LargestMode) {
    char text[40];
    std::snprintf(text, sizeof text, "an unknown PSF1 mode %02Xh", mode);
    throw FormatError(OffsetText(2), text);
  }
  if (height == 0) throw FormatError(OffsetText(3), "a PSF1 font with glyphs 0 dots high");
  if (bytes.size() < 4 + count * glyphBytes) {
    throw FormatError(OffsetText(bytes.size()), "the glyphs are cut short");
  }
  SourceFont font;
  font.cell = CellSize{8, height};
  for (std::size_t i = 0; i < count; ++i) {
    font.glyphs.push_back(GlyphAt(bytes, 4 + i * glyphBytes, i, 8, height, glyphBytes));
  }
  // Either bit alone announces a table, and both kinds are parsed by the same loop.
  if (!(mode & (kPsf1HasTable | kPsf1HasSequences))) {
    NameByPosition(font);
    return font;
  }
  font.unicode = true;
  std::size_t at = 4 + count * glyphBytes;
  std::size_t named = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // Once set it holds until the separator, so every character after the first sequence mark is
    // skipped; single characters must precede the sequences.
    bool inSequence = false;
    for (;;) {
      if (at + 2 > bytes.size()) {
        throw FormatError(OffsetText(at),
                          "the Unicode table ends inside glyph " + std::to_string(i) + "'s entry");
      }
      const auto value = static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
      at += 2;
      if (value == kPsf1Separator) break;
      if (value == kPsf1SequenceStart) {
        inSequence = true;
      } else if (value >= 0xD800 && value <= 0xDFFF) {
        // Tested ahead of inSequence, so a surrogate is refused even in a sequence that is
        // otherwise skipped.
        throw FormatError(OffsetText(at - 2), "a surrogate in the Unicode table");
      } else if (!inSequence) {
        AddCharacter(font, i, value, named, at - 2);
      }
    }
  }
  return font;
}

SourceFont ReadPsf2(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < kPsf2HeaderSize) {
    throw FormatError(OffsetText(bytes.size()), "the PSF2 header is cut short");
  }
  if (Le32(bytes, 4) != 0) throw FormatError(OffsetText(4), "an unknown PSF2 version");
  // Sizes are held in 64 bits so that the sums and products of 32-bit fields below can't wrap.
  const uint64_t headerSize = Le32(bytes, 8);
  const uint32_t flags = Le32(bytes, 12);
  const uint64_t count = Le32(bytes, 16);
  const uint64_t glyphBytes = Le32(bytes, 20);
  const uint64_t height = Le32(bytes, 24);
  const uint64_t width = Le32(bytes, 28);
  // A larger header is accepted: the glyphs start at headerSize, and the extra bytes are passed
  // over.
  if (headerSize < kPsf2HeaderSize) throw FormatError(OffsetText(8), "a PSF2 header too small");
  if (count == 0) throw FormatError(OffsetText(16), "a PSF2 font of 0 glyphs");
  if (count > kMostGlyphs) throw FormatError(OffsetText(16), "more than " + GlyphCountCapText());
  const std::string size = std::to_string(width) + " x " + std::to_string(height) + " dots";
  if (width == 0 || height == 0) throw FormatError(OffsetText(24), "glyphs of " + size);
  if (width > kLargestGlyphSide || height > kLargestGlyphSide) {
    throw FormatError(OffsetText(24), "glyphs of " + size + ", larger than " + GlyphSideCapText());
  }
  // The size must match exactly, rows padded to whole bytes: 12 x 22 dots take 2 * 22 = 44. With
  // both sides nonzero by now, this also keeps glyphBytes from being 0 in the division below.
  if (glyphBytes != height * ((width + 7) / 8)) {
    throw FormatError(OffsetText(20), std::to_string(glyphBytes) + " bytes a glyph do not hold " +
                                          std::to_string(width) + " x " + std::to_string(height) +
                                          " dots");
  }
  // The first test keeps the subtraction from wrapping. For 256 glyphs of 44 bytes after a 32-byte
  // header, 11296 bytes are enough; with 11295, 11263 / 44 gives 255 and the font is refused.
  if (headerSize > bytes.size() || (bytes.size() - headerSize) / glyphBytes < count) {
    throw FormatError(OffsetText(bytes.size()), "the glyphs are cut short");
  }
  SourceFont font;
  font.cell = CellSize{static_cast<int>(width), static_cast<int>(height)};
  for (std::size_t i = 0; i < count; ++i) {
    font.glyphs.push_back(GlyphAt(bytes, headerSize + i * glyphBytes, i, static_cast<int>(width),
                                  static_cast<int>(height), glyphBytes));
  }
  if (!(flags & kPsf2HasTable)) {
    NameByPosition(font);
    return font;
  }
  font.unicode = true;
  std::size_t at = headerSize + count * glyphBytes;
  std::size_t named = 0;
  for (std::size_t i = 0; i < count; ++i) {
    bool inSequence = false;
    for (;;) {
      if (at >= bytes.size()) {
        throw FormatError(OffsetText(at),
                          "the Unicode table ends inside glyph " + std::to_string(i) + "'s entry");
      }
      // The marks FFh and FEh never occur in UTF-8, so testing for them before decoding can't
      // mistake part of a character for one.
      if (bytes[at] == kPsf2Separator) {
        ++at;
        break;
      }
      if (bytes[at] == kPsf2SequenceStart) {
        ++at;
        inSequence = true;
        continue;
      }
      const std::size_t start = at;
      // Decoded even inside a sequence, both to step over it and to refuse bad UTF-8 there; start
      // keeps the offset for the cap's message, since at moves on.
      const char32_t ch = TakeUtf8(bytes, at);
      if (!inSequence) AddCharacter(font, i, ch, named, start);
    }
  }
  return font;
}

}  // namespace

SourceFont ReadPsf(const std::vector<uint8_t>& bytes) {
  if (bytes.size() >= 2 && bytes[0] == kPsf1Magic[0] && bytes[1] == kPsf1Magic[1]) {
    return ReadPsf1(bytes);
  }
  // Compared byte by byte so the message names the first one that differs or is absent. A lone 36h
  // is too short for the PSF1 test and fails here at offset 0.
  for (std::size_t i = 0; i < sizeof kPsf2Magic; ++i) {
    if (i >= bytes.size()) throw FormatError(OffsetText(i), "the file ends inside the PSF magic");
    if (bytes[i] != kPsf2Magic[i]) throw FormatError(OffsetText(i), "not a PSF font (bad magic)");
  }
  return ReadPsf2(bytes);
}

std::vector<uint8_t> WritePsf2(const Font& font, const CodePage* table, CellSize cell) {
  // Each row is rounded up to whole bytes; the figure must equal what CellRowBytes yields, since
  // readers find glyph i by multiplying.
  const auto glyphBytes = static_cast<uint32_t>((cell.width + 7) / 8 * cell.height);
  std::vector<uint8_t> out(kPsf2Magic, kPsf2Magic + sizeof kPsf2Magic);
  out.reserve(kPsf2HeaderSize + kFontGlyphs * glyphBytes + (table ? 256 * 4 : 0));
  PutLe32(out, 0);
  PutLe32(out, kPsf2HeaderSize);
  PutLe32(out, table ? kPsf2HasTable : 0);
  PutLe32(out, kFontGlyphs);
  PutLe32(out, glyphBytes);
  PutLe32(out, static_cast<uint32_t>(cell.height));
  PutLe32(out, static_cast<uint32_t>(cell.width));
  for (const Glyph& glyph : font) {
    const std::vector<uint8_t> rows = CellRowBytes(glyph, cell);
    out.insert(out.end(), rows.begin(), rows.end());
  }
  if (table) {
    const auto writtenUnder = CodesOfTheirCharacters(*table);
    for (int code = 0; code < kFontGlyphs; ++code) {
      const auto byte = static_cast<uint8_t>(code);
      // A code without a character of its own must fail this test, because CharacterOf's result is
      // dereferenced unchecked.
      if (writtenUnder[byte] == byte) AppendUtf8(out, *table->CharacterOf(byte));
      // Written for every code, even with nothing before it: entries are matched to glyphs by
      // order alone, so one left out would shift all later ones.
      out.push_back(kPsf2Separator);
    }
  }
  return out;
}

}  // namespace fenro
