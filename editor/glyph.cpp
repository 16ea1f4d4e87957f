/*
 * Defines the editor's shared state: all dots blank, code 0 current.
 */
#include "editor/glyph.h"

namespace fenro {

Font TheFont{};
Glyph WorkGlyph{};
uint8_t CurrentCode = 0;

}  // namespace fenro
