// State of the graphics preview: the drawing window, the plotter chosen at graphics entry, the
// Hercules page, and the View command's colour and typing position. All of it lives for the
// whole run; only the next graphics entry or View changes it.
#pragma once

#include <cstdint>

namespace fenro {

// The drawing window: a dot (x, y) is drawn at (x + OriginX, y + OriginY) when both are not
// negative and the shifted coordinates do not exceed the limits. Both limits are included.
struct PlotWindowValues {
  int16_t OriginX = 0;
  int16_t LimitX = 640;
  int16_t OriginY = 0;
  int16_t LimitY = 200;
};

// A dot plotter: sets the dot at window-checked coordinates.
using Plotter = void (*)(int16_t x, int16_t y);

extern PlotWindowValues PlotWindow;
extern Plotter ActivePlotter;     // PlotBios until the first graphics entry
extern uint16_t GraphicsSegment;  // the Hercules page PlotHercules writes
extern int16_t PreviewColour;     // colour of lit dots in CGA mode 6, 1..14 once picked
extern int16_t PreviewPosition;   // text position of the View command's typing

// Power-on values: PlotBios, the window 0..640 x 0..200, segment B800h, colour and position 0.
void ResetPreviewState();

}  // namespace fenro
