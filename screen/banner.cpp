/*
 * Draws a four-row empty box in the normal attribute, then an inverse title above it.
 */
#include "screen/banner.h"

#include "screen/screen_writer.h"

namespace fenro {

void DrawBanner() {
  UseNormalAttr();
  DrawBox(0, 1, 79, 4);
  UseInverseAttr();
  WriteAt(FitText(" FENRO V2.0,            --  FONT EDITOR --", 80), 0, 0);
  UseNormalAttr();
}

}  // namespace fenro
