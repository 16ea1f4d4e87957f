/*
 * Asks for the dot colour and turns text into dots. DrawText finds each character's glyph, and
 * DrawGlyph passes its set bits to PlotDot. PickColour only stores its answer, so it must run
 * before EnterGraphics, which applies it.
 */
#include "preview/glyph_drawing.h"

#include "font/the_font.h"
#include "preview/graphics_adapter.h"
#include "preview/preview_state.h"
#include "screen/banner.h"
#include "screen/console.h"

namespace fenro {

namespace {

constexpr int kBandBytes = 24;
constexpr int kGlyphWidthDots = 24;
constexpr int kLineHeightDots = 16;

}  // namespace

void PickColour() {
  DrawBanner();
  for (;;) {
    ConsoleGoto(2, 3);
    ConsoleWrite(kPickColourPrompt);
    PreviewColour = ConsoleReadNumber();
    if (IoResult() == 0) break;
  }
  if (PreviewColour < 1 || PreviewColour > 14) PreviewColour = 1;
}

void DrawGlyph(const Glyph& glyph, int16_t x, int16_t y) {
  for (int c = 1; c <= kGlyphColumns; ++c) {
    for (int band = 0; band <= 1; ++band) {
      uint8_t bits = glyph[static_cast<std::size_t>(c - 1 + kBandBytes * band)];
      for (int b = 0; b <= 7; ++b) {
        if (bits & (1 << b)) {
          // The bands interleave, with bit 7 on top: bit 7 lands at y + 2 or y + 3 by band, bit 0
          // at y + 16 or y + 17.
          PlotDot(static_cast<int16_t>(x + c), static_cast<int16_t>(y + 2 * (8 - b) + band), 1);
        }
      }
    }
  }
}

void DrawText(const std::string& text, int16_t column, int16_t line) {
  for (char ch : text) {
    // The cast keeps characters above 127 from becoming negative indexes.
    DrawGlyph(TheFont[static_cast<uint8_t>(ch)], static_cast<int16_t>(kGlyphWidthDots * column),
              static_cast<int16_t>(kLineHeightDots * line));
    ++column;
  }
}

}  // namespace fenro
