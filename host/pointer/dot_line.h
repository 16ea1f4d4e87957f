// The dots of a straight line from one dot to another, so that a drag paints every dot it
// crosses however far the pointer moved between two reports.
#pragma once

#include <vector>

#include "host/pointer/screen_pieces.h"

namespace host {

// Every dot from `from` (left out) to `to` (included), each one step (sideways, up, down or
// diagonal) from the one before it; empty when they are the same dot.
std::vector<GridDot> DotLine(GridDot from, GridDot to);

}  // namespace host
