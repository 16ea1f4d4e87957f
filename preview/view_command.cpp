#include "preview/view_command.h"

#include "font/the_font.h"
#include "preview/glyph_drawing.h"
#include "preview/graphics_adapter.h"
#include "preview/preview_state.h"
#include "screen/console.h"
#include "screen/keys.h"

namespace fenro {

namespace {

constexpr int16_t kStartPosition = 27;  // the place before the first key: column 1, row 1
constexpr int kPlacesPerRow = 26;
constexpr int kGlyphWidthDots = 24;
constexpr int kLineHeightDots = 16;
constexpr int kFirstRowY = 16;  // row 0 lies on the prompt's line

}  // namespace

void ViewCommand() {
  PickColour();
  EnterGraphics();
  DrawText("Press [ENTER] to QUIT", 1, 1);
  PreviewPosition = kStartPosition;
  for (;;) {
    uint8_t key = 0;
    GetRawKey(key);
    if (key == KeyBackspace) {
      PreviewPosition = static_cast<int16_t>(PreviewPosition - 1);
    } else {
      PreviewPosition = static_cast<int16_t>(PreviewPosition + 1);
    }
    // C++ division truncates toward zero and the remainder takes the dividend's sign, so places
    // left of or above the screen get negative columns and rows, whose dots are dropped.
    int column = PreviewPosition % kPlacesPerRow;
    int row = PreviewPosition / kPlacesPerRow;
    DrawGlyph(TheFont[key], static_cast<int16_t>(kGlyphWidthDots * column),
              static_cast<int16_t>(kLineHeightDots * row + kFirstRowY));
    if (key == KeyEnter) break;
  }
  ConsoleTextMode(3);
}

}  // namespace fenro
