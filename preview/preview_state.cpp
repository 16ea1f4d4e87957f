/*
 * Holds the drawing state the preview's code shares; resetting restores the start-up values in
 * memory but leaves the display mode alone.
 */
#include "preview/preview_state.h"

#include "preview/graphics_adapter.h"

namespace fenro {

PlotWindowValues PlotWindow;
Plotter ActivePlotter = PlotBios;
uint16_t GraphicsSegment = kHerculesPageSegment;
int16_t PreviewColour = 0;
int16_t PreviewPosition = 0;

void ResetPreviewState() {
  PlotWindow = PlotWindowValues{};
  ActivePlotter = PlotBios;
  GraphicsSegment = kHerculesPageSegment;
  PreviewColour = 0;
  PreviewPosition = 0;
}

}  // namespace fenro
