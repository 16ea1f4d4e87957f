#include "font/code_page.h"

#include "font/cp437.h"

namespace fenro {

char32_t CharacterOfCode(CodePage page, uint8_t code) {
  return page == CodePage::Cp437 ? Cp437ToUnicode(code) : char32_t{code};
}

}  // namespace fenro
