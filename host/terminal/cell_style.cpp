/*
 * Translates a PC attribute byte into terminal style flags. StyleForAttribute looks at the adapter
 * first, so a monochrome card ignores the colour depth, and then at the depth, choosing between
 * brightness rules and real colours.
 */
#include "host/terminal/cell_style.h"

#include <array>

namespace host {
namespace {

// Brightness of the eight dim CGA colours (luma of #0000AA, #00AA00, ... scaled to 0-255), used
// without colours to decide whether a cell reads as dark on light.
constexpr std::array<int, 8> kDimLuma = {0, 19, 100, 119, 51, 70, 101, 170};

CellStyle MonochromeStyle(uint8_t attribute) {
  CellStyle style;
  style.bold = (attribute & 0x08) != 0;
  style.blink = (attribute & 0x80) != 0;
  // The mask drops blink and intensity, which are handled above: 09h still matches 01h and is
  // underlined and bold.
  switch (attribute & 0x77) {
    case 0x00:
      style.invisible = true;
      break;
    case 0x70:
      style.reverse = true;
      break;
    case 0x01:
      style.underline = true;
      break;
    default:
      break;
  }
  return style;
}

CellStyle UncolouredStyle(uint8_t attribute) {
  CellStyle style;
  const int foreground = attribute & 0x07;
  const int background = (attribute >> 4) & 0x07;
  style.bold = (attribute & 0x08) != 0;
  style.blink = (attribute & 0x80) != 0;
  // 71h, blue on grey, compares 170 with 19 and is reversed; 17h is not.
  style.reverse = kDimLuma[background] > kDimLuma[foreground];
  style.invisible = foreground == background && !style.bold;
  return style;
}

}  // namespace

CellStyle StyleForAttribute(uint8_t attribute, pc::Adapter adapter, ColourDepth depth) {
  if (adapter != pc::Adapter::Colour) return MonochromeStyle(attribute);
  if (depth == ColourDepth::None) return UncolouredStyle(attribute);
  CellStyle style;
  style.background = DosToAnsiColour((attribute >> 4) & 0x07);
  style.blink = (attribute & 0x80) != 0;
  // For 1Eh, sixteen colours give foreground 11; eight give foreground 3 and bold.
  if (depth == ColourDepth::Sixteen) {
    style.foreground = DosToAnsiColour(attribute & 0x0F);
  } else {
    style.foreground = DosToAnsiColour(attribute & 0x07);
    style.bold = (attribute & 0x08) != 0;
  }
  return style;
}

}  // namespace host
