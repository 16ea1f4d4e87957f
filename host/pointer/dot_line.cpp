#include "host/pointer/dot_line.h"

#include <cstdlib>

namespace host {

// Bresenham's line: the error term keeps each dot within half a dot of the true line.
std::vector<GridDot> DotLine(GridDot from, GridDot to) {
  std::vector<GridDot> dots;
  const int dx = std::abs(to.column - from.column);
  const int dy = -std::abs(to.row - from.row);
  const int stepX = from.column < to.column ? 1 : -1;
  const int stepY = from.row < to.row ? 1 : -1;
  int error = dx + dy;
  GridDot at = from;
  while (!(at == to)) {
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      at.column += stepX;
    }
    if (twice <= dx) {
      error += dx;
      at.row += stepY;
    }
    dots.push_back(at);
  }
  return dots;
}

}  // namespace host
