/*
 * Maps codes to characters and back, and builds the two built-in pages. CodeOf searches all 256
 * codes, and NamesItsCharacter goes there and back to see whether a code is the one its character
 * returns to. Each page is built on first use and then shared by reference.
 */
#include "font/code_page.h"

#include "font/cp437.h"

namespace fenro {

std::optional<char32_t> CodePage::CharacterOf(uint8_t code) const {
  const char32_t ch = characters[code];
  if (ch == kNoCharacter) return std::nullopt;
  return ch;
}

std::optional<uint8_t> CodePage::CodeOf(char32_t ch) const {
  // Without this, the search would match the first code the page leaves undefined.
  if (ch == kNoCharacter) return std::nullopt;
  std::optional<uint8_t> picture;
  for (int code = 0; code < 256; ++code) {
    if (characters[static_cast<std::size_t>(code)] != ch) continue;
    const auto byte = static_cast<uint8_t>(code);
    if (!oem || !IsControlPictureCode(byte)) return byte;
    // Only the lowest picture is remembered; it is returned if no ordinary code has the character.
    if (!picture) picture = byte;
  }
  return picture;
}

bool CodePage::NamesItsCharacter(uint8_t code) const {
  const std::optional<char32_t> ch = CharacterOf(code);
  return ch && CodeOf(*ch) == code;
}

bool IsControlPictureCode(uint8_t code) {
  return (code >= 0x01 && code < 0x20) || code == 0x7F;
}

char32_t ControlPicture(uint8_t code) {
  return Cp437ToUnicode(code);
}

const CodePage& Cp437Page() {
  static const CodePage page = [] {
    CodePage cp437{"CP437", {}, true, true};
    for (int code = 0; code < 256; ++code) {
      cp437.characters[static_cast<std::size_t>(code)] = Cp437ToUnicode(static_cast<uint8_t>(code));
    }
    return cp437;
  }();
  return page;
}

const CodePage& NoCodePage() {
  static const CodePage page = [] {
    CodePage none{"none", {}, false, false};
    for (int code = 0; code < 256; ++code) {
      none.characters[static_cast<std::size_t>(code)] = static_cast<char32_t>(code);
    }
    return none;
  }();
  return page;
}

}  // namespace fenro
