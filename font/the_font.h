// The one font of a run: Get fills it, Save writes it, the editor changes it glyph by glyph and
// the preview draws from it.
#pragma once

#include "font/glyph.h"

namespace fenro {

extern Font TheFont;

}  // namespace fenro
