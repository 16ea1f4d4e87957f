// UTF-8 as every part of this system reads and writes it: key scripts, the terminal's keys, the
// PSF Unicode table and quoted input. Strict, so that the same bytes never read as two different
// characters: an overlong form, a surrogate or a code point past U+10FFFF is no character (an
// overlong "<" must not slip past a check as another key, an overlong "A" must not name a glyph).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fenro {

// The bytes of the UTF-8 form that begins with `lead`: 1 to 4, or 0 for a byte that begins none
// (a continuation byte, C0 and C1, which are only ever overlong, F5 to FF, past U+10FFFF).
std::size_t Utf8Length(unsigned char lead);

struct Utf8Character {
  std::optional<char32_t> code;  // none when the bytes are no UTF-8
  // The bytes the character takes; for bytes that are no UTF-8 (malformed, cut short), the bytes
  // to skip: the lead and the continuation bytes after it, at least one.
  std::size_t length = 1;
};

// The character at text[at] (at < text.size()).
Utf8Character DecodeUtf8(std::string_view text, std::size_t at);
Utf8Character DecodeUtf8(std::span<const uint8_t> bytes, std::size_t at);

// Appends code (at most U+10FFFF) in UTF-8.
void AppendUtf8(std::string& text, char32_t code);
void AppendUtf8(std::vector<uint8_t>& bytes, char32_t code);

}  // namespace fenro
