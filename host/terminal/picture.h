// A two-colour picture of the machine's graphics display, the input of every graphics encoder:
// one byte per dot (0 dark, 1 lit) and the colour lit dots show in. Dark dots are black.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/machine.h"

namespace host {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct Picture {
  int width = 0;
  int height = 0;
  Rgb lit;                    // colour of lit dots
  std::vector<uint8_t> dots;  // width x height, row-major, 0 or 1

  Picture() = default;
  Picture(int w, int h, Rgb colour);
  bool Empty() const { return width <= 0 || height <= 0; }
  bool Dot(int x, int y) const { return dots[static_cast<std::size_t>(y) * width + x] != 0; }
  void SetDot(int x, int y, bool on) { dots[static_cast<std::size_t>(y) * width + x] = on; }
  bool operator==(const Picture&) const = default;
};

// A rectangle of dots, [x, x + width) x [y, y + height).
struct Region {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Region&) const = default;
};

// The CGA colour of that number, 0..15 (pc::kCgaColours).
Rgb CgaColour(int index);
// The colour of lit dots on the Hercules card's monochrome monitor.
inline constexpr Rgb kHerculesLit{0xFF, 0xFF, 0xFF};

// The picture the display shows now: CGA mode 6 (640 x 200, lit dots in the colour register's
// colour) or Hercules graphics (720 x 348); an empty picture in text modes.
Picture TakePicture(const pc::Machine& machine);

// Where `current` differs from `previous`: runs of changed rows, each with the columns its
// changes span, in top-to-bottom order. Runs closer than `mergeGap` rows are joined. A picture
// of another size or colour, or an empty previous one, has changed everywhere.
std::vector<Region> ChangedRegions(const Picture& previous, const Picture& current,
                                   int mergeGap = 0);

}  // namespace host
