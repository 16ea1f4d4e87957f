/*
 * Copies the machine's display dot by dot into a bitmap, and compares two such bitmaps to find the
 * rectangles that need redrawing. A text screen gives an empty bitmap, for which the comparison
 * returns no regions. Nothing is remembered between calls, so the caller keeps the earlier
 * picture.
 */
#include "host/terminal/picture.h"

#include <algorithm>

#include "pc/cga_colours.h"

namespace host {

Picture::Picture(int w, int h, Rgb colour)
    : width(w), height(h), lit(colour), dots(static_cast<std::size_t>(w) * h, 0) {}

// Only the low four bits of the number count, so 17 gives colour 1.
Rgb CgaColour(int index) {
  const uint32_t rgb = pc::kCgaColours[static_cast<std::size_t>(index & 15)];
  return {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
          static_cast<uint8_t>(rgb)};
}

Picture TakePicture(const pc::Machine& machine) {
  switch (machine.Form()) {
    case pc::DisplayForm::CgaGraphics: {
      Picture picture(pc::kCgaWidth, pc::kCgaHeight, CgaColour(machine.BackgroundColour()));
      for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) picture.SetDot(x, y, machine.CgaDot(x, y));
      }
      return picture;
    }
    case pc::DisplayForm::HerculesGraphics: {
      Picture picture(pc::kHerculesWidth, pc::kHerculesHeight, kHerculesLit);
      for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) picture.SetDot(x, y, machine.HerculesDot(x, y));
      }
      return picture;
    }
    case pc::DisplayForm::Text:
      break;
  }
  return Picture();
}

std::vector<Region> ChangedRegions(const Picture& previous, const Picture& current, int mergeGap) {
  if (current.Empty()) return {};
  // An empty previous picture differs in size and ends here too; past this check one row offset
  // fits both dot arrays.
  if (previous.width != current.width || previous.height != current.height ||
      !(previous.lit == current.lit)) {
    return {Region{0, 0, current.width, current.height}};
  }
  std::vector<Region> regions;
  int lastChangedRow = -1;
  for (int y = 0; y < current.height; ++y) {
    const uint8_t* before = previous.dots.data() + static_cast<std::size_t>(y) * current.width;
    const uint8_t* now = current.dots.data() + static_cast<std::size_t>(y) * current.width;
    auto first = std::mismatch(now, now + current.width, before);
    if (first.first == now + current.width) continue;
    int left = static_cast<int>(first.first - now);
    // The scan leftwards needs no bound: column left is known to differ, so it stops there at the
    // latest.
    int right = current.width - 1;
    while (now[right] == before[right]) --right;
    // With mergeGap 0, changed rows 3 and 4 join (4 - 3 <= 1) and row 6 starts a new region; with
    // mergeGap 1 it joins too, taking unchanged row 5 along.
    if (!regions.empty() && y - lastChangedRow <= mergeGap + 1) {
      Region& run = regions.back();
      int runRight = std::max(run.x + run.width - 1, right);
      run.x = std::min(run.x, left);
      run.width = runRight - run.x + 1;
      run.height = y - run.y + 1;
    } else {
      regions.push_back(Region{left, y, right - left + 1, 1});
    }
    lastChangedRow = y;
  }
  return regions;
}

}  // namespace host
