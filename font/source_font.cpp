/*
 * Turns a font of glyphs of varying sizes into 256 fixed cells, choosing one glyph per code and
 * copying its dots in. PlaceOnCells first indexes the source's glyphs by character and by
 * position, then settles each code from those two indexes and hands the chosen glyph to a
 * whole-row or a dot-by-dot copy. A font that names codes of its own charset goes through
 * NamedThrough beforehand, so that its glyphs can be matched by Unicode character under another
 * code page.
 */
#include "font/source_font.h"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>

#include "font/glyph_rows.h"

namespace fenro {

std::string OffsetText(std::size_t offset) {
  return "offset " + std::to_string(offset);
}

std::string LineText(std::size_t line) {
  return "line " + std::to_string(line);
}

namespace {

bool FitsTheCell(const SourceGlyph& glyph) {
  return glyph.left >= 0 && glyph.top >= 0 && glyph.left + glyph.width <= kGlyphColumns &&
         glyph.top + glyph.height <= kGlyphRows;
}

// A glyph inside the cell, a row at a time.
void PlaceWhole(const SourceGlyph& source, Glyph& cell) {
  // The box has passed FitsTheCell, so a row is at most 24 bits in 3 bytes and no shift goes
  // negative. A glyph 10 wide at left 3 reads 2 bytes, drops 6 padding bits, then moves up 24 - 3
  // - 10 = 11 bits, which puts column 0 at bit 23.
  RowBits rows{};
  const int rowBytes = source.RowBytes();
  const uint32_t widthMask = (1u << source.width) - 1;
  for (int y = 0; y < source.height; ++y) {
    uint32_t bits = 0;
    for (int i = 0; i < rowBytes; ++i)
      bits = bits << 8 | source.rows[static_cast<std::size_t>(y * rowBytes + i)];
    bits = (bits >> (8 * rowBytes - source.width)) & widthMask;  // without the padding
    rows[static_cast<std::size_t>(source.top + y)] =
        bits << (kGlyphColumns - source.left - source.width);
  }
  AddRowBits(rows, cell);
}

// A glyph partly outside the cell, a dot at a time.
void PlaceCropped(const SourceGlyph& source, Glyph& cell) {
  for (int y = 0; y < source.height; ++y) {
    const int row = source.top + y;
    if (row < 0 || row >= kGlyphRows) continue;
    for (int x = 0; x < source.width; ++x) {
      const int column = source.left + x;
      if (column < 0 || column >= kGlyphColumns || !source.Dot(x, y)) continue;
      // SetGlyphDot is given rows and columns counted from 1.
      SetGlyphDot(cell, row + 1, column + 1, true);
    }
  }
}

bool Names(const SourceGlyph& glyph, char32_t ch) {
  return std::find(glyph.characters.begin(), glyph.characters.end(), ch) != glyph.characters.end();
}

}  // namespace

PlacedFont PlaceOnCells(const SourceFont& source, const CodePage& page, bool crop) {
  // The characters of the 256 codes, each with the first glyph that names it: only these are
  // kept, so a font of many glyphs costs no more here than a small one.
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::array<std::optional<char32_t>, kFontGlyphs> wanted{};
  std::unordered_map<char32_t, std::size_t> glyphOf;
  for (int code = 0; code < kFontGlyphs; ++code) {
    auto& character = wanted[static_cast<std::size_t>(code)];
    // Without Unicode every code wants itself, so the page is not asked and no code ends up
    // uncharted.
    character = source.unicode ? page.CharacterOf(static_cast<uint8_t>(code))
                               : std::optional(static_cast<char32_t>(code));
    // Two codes may want one character; emplace leaves the single entry both will share.
    if (character) glyphOf.emplace(*character, kNone);
  }
  std::array<std::size_t, kFontGlyphs> atPosition;
  atPosition.fill(kNone);
  for (std::size_t i = 0; i < source.glyphs.size(); ++i) {
    const SourceGlyph& glyph = source.glyphs[i];
    for (char32_t ch : glyph.characters) {
      const auto found = glyphOf.find(ch);
      // Only the first glyph naming a character is recorded; later duplicates leave it alone.
      if (found != glyphOf.end() && found->second == kNone) found->second = i;
    }
    if (glyph.position >= 0 && glyph.position < kFontGlyphs) {
      std::size_t& held = atPosition[static_cast<std::size_t>(glyph.position)];
      if (held == kNone) held = i;
    }
  }
  // The glyph of a code, or kNone.
  auto glyphFor = [&](int code) {
    const std::size_t positioned = atPosition[static_cast<std::size_t>(code)];
    const SourceGlyph* held = positioned == kNone ? nullptr : &source.glyphs[positioned];
    // An empty name list marks a glyph known only by its place. One that names some other
    // character must not stand in for this code, which is why the fallbacks below test for it.
    const bool heldUnnamed = held && held->characters.empty();
    const auto& character = wanted[static_cast<std::size_t>(code)];
    if (!character) return positioned;
    // Comes before the character lookup, so a duplicate glyph stays at its own code even if an
    // earlier glyph names the same character.
    if (held && Names(*held, *character)) return positioned;
    // A code whose character another code stands for: written with no name at its place.
    if (heldUnnamed && source.unicode && !page.NamesItsCharacter(static_cast<uint8_t>(code))) {
      return positioned;
    }
    // The key is sure to exist, as each wanted character was entered above.
    const std::size_t named = glyphOf.at(*character);
    if (named != kNone) return named;
    return heldUnnamed ? positioned : kNone;
  };
  PlacedFont placed;
  std::vector<bool> used(source.glyphs.size());
  for (int code = 0; code < kFontGlyphs; ++code) {
    const std::size_t index = glyphFor(code);
    if (index == kNone) {
      ++(wanted[static_cast<std::size_t>(code)] ? placed.missing : placed.uncharted);
      continue;
    }
    used[index] = true;
    const SourceGlyph& glyph = source.glyphs[index];
    Glyph& cell = placed.font[static_cast<std::size_t>(code)];
    if (glyph.width > 0 && glyph.height > 0) {
      // The lower bound is the reach so far, so it only grows: from 1, a glyph at left 2 and 8
      // wide makes it 10, a narrower one leaves it at 10, and one ending at 30 stops at 24.
      placed.reach.width = std::clamp(glyph.left + glyph.width, placed.reach.width, kGlyphColumns);
      placed.reach.height = std::clamp(glyph.top + glyph.height, placed.reach.height, kGlyphRows);
    }
    if (FitsTheCell(glyph)) {
      PlaceWhole(glyph, cell);
      continue;
    }
    if (!crop) {
      throw SizeError(glyph.name + " is " + std::to_string(glyph.width) + " x " +
                      std::to_string(glyph.height) + " dots at column " +
                      std::to_string(glyph.left + 1) + ", row " + std::to_string(glyph.top + 1) +
                      ", beyond the 24 x 16 cell (--crop cuts it to the cell)");
    }
    ++placed.cropped;
    PlaceCropped(glyph, cell);
  }
  // Counted by glyph, not by code: a glyph serving several codes is marked once.
  placed.unplaced = static_cast<int>(std::count(used.begin(), used.end(), false));
  return placed;
}

void NameThrough(SourceGlyph& glyph, const CodePage& charset) {
  std::vector<char32_t> characters;
  for (char32_t code : glyph.characters) {
    if (code >= static_cast<char32_t>(kFontGlyphs)) continue;
    // Done before the charset lookup, so a code without a character still leaves its place behind.
    // A position the reader has set is kept.
    if (glyph.position < 0) glyph.position = static_cast<int>(code);
    if (const auto ch = charset.CharacterOf(static_cast<uint8_t>(code))) characters.push_back(*ch);
  }
  glyph.characters = std::move(characters);
}

SourceFont NamedThrough(SourceFont font, const CodePage& charset) {
  for (SourceGlyph& glyph : font.glyphs) NameThrough(glyph, charset);
  // The names are now characters, so PlaceOnCells must look codes up through its page; the charset
  // goes because it described the old codes.
  font.unicode = true;
  font.charset.clear();
  return font;
}

}  // namespace fenro
