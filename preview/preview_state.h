// State of the graphics preview.
#pragma once

namespace fenro {

void ResetPreviewState();

}  // namespace fenro
