/*
 * Forwards both directions to the font's table, but gives typed characters no code below 20h.
 */
#include "host/terminal/cp437.h"

#include "font/cp437.h"

namespace host {

char32_t Cp437ToUnicode(uint8_t code) {
  return fenro::Cp437ToUnicode(code);
}

std::optional<uint8_t> UnicodeToCp437(char32_t ch) {
  const std::optional<uint8_t> code = fenro::Cp437FromUnicode(ch);
  if (code && *code < 0x20) return std::nullopt;
  return code;
}

}  // namespace host
