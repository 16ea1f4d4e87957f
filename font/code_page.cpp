/*
 * Translates between the 256 codes of a font and Unicode characters, through a table indexed by
 * code. Code to character is a plain lookup; the way back is a search that settles on one code
 * when several share a character. CodesOfTheirCharacters finds the same winners for the whole page
 * with one sort. The two built-in pages are filled on first use and handed out by reference.
 */
#include "font/code_page.h"

#include <algorithm>
#include <tuple>

#include "font/cp437.h"

namespace fenro {

std::optional<char32_t> CodePage::CharacterOf(uint8_t code) const {
  const char32_t ch = characters[code];
  if (ch == kNoCharacter) return std::nullopt;
  return ch;
}

std::optional<uint8_t> CodePage::CodeOf(char32_t ch) const {
  // Without this test the search would return the first code that the page leaves undefined.
  if (ch == kNoCharacter) return std::nullopt;
  std::optional<uint8_t> picture;
  for (int code = 0; code < 256; ++code) {
    if (characters[static_cast<std::size_t>(code)] != ch) continue;
    const auto byte = static_cast<uint8_t>(code);
    if (!oem || !IsControlPictureCode(byte)) return byte;
    // The lowest picture is only remembered, since an ordinary code further up still wins.
    if (!picture) picture = byte;
  }
  return picture;
}

bool CodePage::NamesItsCharacter(uint8_t code) const {
  const std::optional<char32_t> ch = CharacterOf(code);
  return ch && CodeOf(*ch) == code;
}

std::array<std::optional<uint8_t>, 256> CodesOfTheirCharacters(const CodePage& page) {
  // The codes by character, and of one character the one CodeOf takes first: the page's own
  // before a picture, then the lowest.
  std::array<uint8_t, 256> order;
  for (int code = 0; code < 256; ++code)
    order[static_cast<std::size_t>(code)] = static_cast<uint8_t>(code);
  const auto key = [&](uint8_t code) {
    // False sorts before true, so ordinary codes precede pictures, and the code itself breaks the
    // remaining ties. This order must stay in step with CodeOf.
    return std::tuple(page.characters[code], page.oem && IsControlPictureCode(code), code);
  };
  std::sort(order.begin(), order.end(), [&](uint8_t a, uint8_t b) { return key(a) < key(b); });
  std::array<std::optional<uint8_t>, 256> codes{};
  // Each pass takes one run of codes with equal characters and gives them all the run's first
  // code. If 14h and F4h share a character on an OEM page, F4h sorts first and both entries become
  // F4h.
  for (std::size_t i = 0; i < order.size();) {
    const char32_t ch = page.characters[order[i]];
    std::size_t end = i;
    while (end < order.size() && page.characters[order[end]] == ch) ++end;
    if (ch != CodePage::kNoCharacter) {
      for (std::size_t j = i; j < end; ++j) codes[order[j]] = order[i];
    }
    i = end;
  }
  return codes;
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
