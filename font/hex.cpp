/*
 * Reads and writes fonts as text lines of a hex code point, a colon and hex rows. ReadHex on a
 * whole text wraps it in TextLines and goes through the line-by-line overload, where HexLine
 * checks and decodes each line before the filter sees the glyph. WriteHex picks one code for each
 * character, sorts by character and writes the cropped cells.
 */
#include "font/hex.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <utility>
#include <vector>

#include "font/hex_digits.h"
#include "font/input_limits.h"
#include "font/quote_input.h"

namespace fenro {
namespace {

constexpr std::size_t kDigitsPerRowByte = 2;
constexpr char32_t kLastCodePoint = 0x10FFFF;

// The value of a hex digit in either case, or -1: looked up, since the digits of random dots
// follow no pattern a branch could guess.
int HexDigit(char ch) {
  return kHexDigits[static_cast<unsigned char>(ch)];
}

SourceGlyph HexLine(std::string_view line, std::size_t number) {
  auto fail = [&](const std::string& what) -> SourceGlyph {
    throw FormatError(LineText(number), what);
  };
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return fail("no ':' after the code point");
  uint32_t codePoint = 0;
  const auto [end, error] = std::from_chars(line.data(), line.data() + colon, codePoint, 16);
  // The parse stops at the first character that is not a hex digit, so it must end exactly at the
  // colon: "41G:" stops at G and is refused.
  if (colon == 0 || colon > 8 || error != std::errc{} || end != line.data() + colon ||
      codePoint > kLastCodePoint) {
    return fail("'" + QuoteInput(line.substr(0, colon)) + "' is not a code point");
  }
  const std::string_view digits = line.substr(colon + 1);
  // Digits in one row, four dots each: 64 digits give 4 a row, so 16 dots. The check below, for a
  // multiple of 32, also makes this even, so the decoding loop can take digits in pairs.
  const std::size_t perRow = digits.size() / kGlyphRows;
  if (digits.empty() || digits.size() % (kGlyphRows * kDigitsPerRowByte) != 0) {
    return fail(std::to_string(digits.size()) +
                " digits do not make 16 rows of whole bytes (32, 64, 96 ... digits)");
  }
  if (perRow * 4 > static_cast<std::size_t>(kLargestGlyphSide)) {
    return fail(std::to_string(perRow * 4) + " dots wide, larger than " + GlyphSideCapText());
  }
  SourceGlyph glyph;
  char name[32];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codePoint));
  glyph.name = name;
  glyph.characters.push_back(codePoint);
  glyph.width = static_cast<int>(perRow * 4);
  glyph.height = kGlyphRows;
  glyph.rows.reserve(digits.size() / 2);
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    const int high = HexDigit(digits[i]);
    const int low = HexDigit(digits[i + 1]);
    if (high < 0 || low < 0) {
      // Columns count from 1: after "0041:" the colon is at index 4, so the first digit is column
      // 6. A bad pair is reported at its first digit.
      throw FormatError(LineText(number), "'" + QuoteInput(digits.substr(i, 2)) + "' at column " +
                                              std::to_string(colon + 2 + i) + " is not hex");
    }
    glyph.rows.push_back(static_cast<uint8_t>(high << 4 | low));
  }
  return glyph;
}

}  // namespace

SourceFont ReadHex(std::string_view text) {
  TextLines lines(text);
  return ReadHex(lines, nullptr);
}

SourceFont ReadHex(LineSource& lines, const GlyphFilter& keep) {
  SourceFont font;
  font.unicode = true;
  std::size_t number = 0;
  std::size_t glyphs = 0;
  std::string_view line;
  while (lines.Next(line)) {
    // Empty lines are counted too, so the number in a message matches the line in the text.
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    // Compares the count before this line, so exactly kMostGlyphs glyphs pass and the next one
    // throws without being decoded.
    if (glyphs++ == kMostGlyphs) {
      throw FormatError(LineText(number), "more than " + GlyphCountCapText());
    }
    SourceGlyph glyph = HexLine(line, number);
    if (!keep || keep(font, glyph)) font.glyphs.push_back(std::move(glyph));
  }
  return font;
}

std::string WriteHex(const Font& font, const CodePage& page, CellSize cell) {
  // The glyph cut to the cell, then widened to whole bytes and 16 rows.
  const CellSize written{(cell.width + 7) / 8 * 8, kGlyphRows};
  std::vector<std::pair<char32_t, int>> order;
  order.reserve(kFontGlyphs);
  const auto writtenUnder = CodesOfTheirCharacters(page);
  for (int code = 0; code < kFontGlyphs; ++code) {
    const auto byte = static_cast<uint8_t>(code);
    // An empty entry never equals a code, so CharacterOf has a value to dereference here.
    if (writtenUnder[byte] == byte) order.emplace_back(*page.CharacterOf(byte), code);
  }
  std::sort(order.begin(), order.end());
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Room for 103 bytes a line, with five code point digits and the full 24 dots; a longer line
  // would only make the string grow.
  out.reserve(kFontGlyphs * (5 + 1 + 2 * kGlyphBytes + 1));
  for (const auto& [ch, code] : order) {
    char head[16];
    const int n = std::snprintf(head, sizeof head, "%04X:", static_cast<unsigned>(ch));
    out.append(head, static_cast<std::size_t>(n));
    Glyph glyph = font[static_cast<std::size_t>(code)];
    // Must come before CellRowBytes, which gets the rounded width: for a cell 9 wide it writes 16
    // columns, and dots in columns 10 to 16 would otherwise appear.
    CropToCell(glyph, cell);
    for (uint8_t byte : CellRowBytes(glyph, written)) {
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
    out += '\n';
  }
  return out;
}

}  // namespace fenro
