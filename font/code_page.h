// How the 256 codes of a font stand for characters: the code page a font is made for. Formats
// that name glyphs by character (PSF's Unicode table, BDF and .hex encodings) are read and written
// through it, and the front-ends show and type the text screen through it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace fenro {

// Made by Cp437Page(), NoCodePage() or, for the pages of the C library, the host's lookup by
// name; a default-constructed one names no page.
struct CodePage {
  // The page's name as messages show it, such as "CP437", "KOI8-R" or "none".
  std::string name;
  // The Unicode character of each code; kNoCharacter where the page has none (the control codes
  // of an ISO or Windows page, or a code the page leaves undefined).
  std::array<char32_t, 256> characters{};
  // A DOS page: 01h-1Fh and 7Fh are the PC's pictures (U+263A ...), as DOS shows them.
  bool oem = false;
  // False for "none": the codes stand for themselves, not for Unicode characters, and formats
  // with a character set of their own say so.
  bool unicode = true;

  static constexpr char32_t kNoCharacter = 0xFFFFFFFF;

  std::optional<char32_t> CharacterOf(uint8_t code) const;
  // The code that stands for ch: the page's own character before a control-code picture of the
  // same character (CP850 has the picture of 14h, the pilcrow, at F4h as well), then the lowest.
  std::optional<uint8_t> CodeOf(char32_t ch) const;
  // Whether code is the one code ch is written under: a format that gives each character one
  // glyph writes code's glyph under its character only then.
  bool NamesItsCharacter(uint8_t code) const;

  bool operator==(const CodePage&) const = default;
};

// For each code, the code its character is written under (CodeOf of its CharacterOf; nothing
// where it has no character), for all 256 at once: a code NamesItsCharacter where it is its own.
// A writer's loop over the codes takes these in place of 256 searches of the page each.
std::array<std::optional<uint8_t>, 256> CodesOfTheirCharacters(const CodePage& page);

// Code page 437 with the PC's pictures for 01h-1Fh and 7Fh: the default, built in.
const CodePage& Cp437Page();
// "none": each code is the character of the same number, for fonts whose codes are their own.
const CodePage& NoCodePage();
// The picture DOS shows for a control code 01h-1Fh or 7Fh, as in code page 437.
char32_t ControlPicture(uint8_t code);
bool IsControlPictureCode(uint8_t code);

}  // namespace fenro
