// How the 256 codes of a font are named in formats that name glyphs by character: as the editor's
// table shows them (code page 437, the control range by its pictures), or as themselves.
#pragma once

#include <cstdint>

namespace fenro {

enum class CodePage { Cp437, None };

// The character code stands for: its code page 437 picture, or the code itself.
char32_t CharacterOfCode(CodePage page, uint8_t code);

}  // namespace fenro
