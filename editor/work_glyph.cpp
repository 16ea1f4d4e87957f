/*
 * Defines the shared edit state, which starts as a blank glyph at code 0.
 */
#include "editor/work_glyph.h"

namespace fenro {

Glyph WorkGlyph{};
uint8_t CurrentCode = 0;

}  // namespace fenro
