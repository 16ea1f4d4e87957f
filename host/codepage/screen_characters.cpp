/*
 * Turns codes into screen characters and typed characters into codes, both through ScreenPage, so
 * that display and typing fall back to the same page.
 */
#include "host/codepage/screen_characters.h"

namespace host {

const fenro::CodePage& ScreenPage(const fenro::CodePage& page) {
  return page.unicode ? page : fenro::Cp437Page();
}

char32_t ScreenCharacter(const fenro::CodePage& page, uint8_t code) {
  const fenro::CodePage& shown = ScreenPage(page);
  if (const std::optional<char32_t> ch = shown.CharacterOf(code)) return *ch;
  return fenro::IsControlPictureCode(code) ? fenro::ControlPicture(code) : U'\0';
}

std::optional<uint8_t> TypedCode(const fenro::CodePage& page, char32_t ch) {
  const std::optional<uint8_t> code = ScreenPage(page).CodeOf(ch);
  // A pasted U+263A, which is 01h in code page 437, stops here.
  if (code && *code < 0x20) return std::nullopt;
  return code;
}

}  // namespace host
