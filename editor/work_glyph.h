// The glyph under edit: a copy of one glyph of TheFont that the editor's commands change and the
// command loop stores back.
#pragma once

#include <cstdint>

#include "font/glyph.h"

namespace fenro {

extern Glyph WorkGlyph;      // the glyph under edit
extern uint8_t CurrentCode;  // its character code

}  // namespace fenro
