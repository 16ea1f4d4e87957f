#include "host/terminal/sixel_encoder.h"

#include <algorithm>
#include <vector>

namespace host {

namespace {

constexpr int kBandRows = kSixelBandRows;
constexpr char kSixelBase = 0x3F;
// Beyond this share of the cell area changed, the whole picture is encoded as well and the
// shorter form is sent.
constexpr int kCompareWholePercent = 40;

// The source dot a target pixel shows: nearest neighbour, so every dot covers a whole number
// of pixels give or take one and the proportions stay the PC screen's.
int SourceOf(int target, int source, int targetSize) {
  return static_cast<int>(static_cast<long long>(target) * source / targetSize);
}

// The first target pixel that shows source dot `dot` (the inverse of SourceOf).
int FirstTargetOf(int dot, int source, int targetSize) {
  return static_cast<int>((static_cast<long long>(dot) * targetSize + source - 1) / source);
}

void AppendNumber(std::string& out, int value) {
  out += std::to_string(value);
}

void AppendRun(std::string& out, char sixel, int count) {
  if (count >= 4) {
    out += '!';
    AppendNumber(out, count);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

int Percent(uint8_t channel) {
  return (channel * 100 + 127) / 255;
}

// Saves the cursor and resets the scroll region to the whole screen: an image that reaches the
// region's bottom margin scrolls the region, and the margins the terminal has may be those of a
// screen size it had before.
constexpr const char* kBeginImages =
    "\x1b"
    "7\x1b[r";

std::string CursorTo(int row, int column) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

}  // namespace

int PictureHeight(const SixelGeometry& geometry) {
  const int rowsHeight = geometry.cellHeight * geometry.rows;
  return geometry.pixelHeight > 0 ? std::min(geometry.pixelHeight, rowsHeight) : rowsHeight;
}

std::string SixelImage(const Picture& picture, const SixelGeometry& geometry,
                       const CellRect& cells) {
  const int targetWidth = geometry.cellWidth * geometry.columns;
  const int targetHeight = PictureHeight(geometry);
  const int left = cells.column * geometry.cellWidth;
  const int top = cells.row * geometry.cellHeight;
  const int width = cells.columns * geometry.cellWidth;
  const int height = std::min((cells.row + cells.rows) * geometry.cellHeight, targetHeight) - top;

  std::vector<int> sourceX(static_cast<std::size_t>(width));
  for (int i = 0; i < width; ++i) {
    sourceX[static_cast<std::size_t>(i)] = SourceOf(left + i, picture.width, targetWidth);
  }

  std::string out = "\x1bP0;1;0q\"1;1;";
  AppendNumber(out, width);
  out += ';';
  AppendNumber(out, height);
  out += "#0;2;0;0;0#1;2;";
  AppendNumber(out, Percent(picture.lit.r));
  out += ';';
  AppendNumber(out, Percent(picture.lit.g));
  out += ';';
  AppendNumber(out, Percent(picture.lit.b));

  std::vector<uint8_t> litBits(static_cast<std::size_t>(width));
  for (int band = 0; band < height; band += kBandRows) {
    const int bandRows = std::min(kBandRows, height - band);
    std::fill(litBits.begin(), litBits.end(), uint8_t{0});
    for (int k = 0; k < bandRows; ++k) {
      const int sy = SourceOf(top + band + k, picture.height, targetHeight);
      const uint8_t* row = picture.dots.data() + static_cast<std::size_t>(sy) * picture.width;
      for (int i = 0; i < width; ++i) {
        if (row[sourceX[static_cast<std::size_t>(i)]])
          litBits[static_cast<std::size_t>(i)] |= 1 << k;
      }
    }
    const uint8_t allRows = static_cast<uint8_t>((1 << bandRows) - 1);
    if (band > 0) out += '-';
    bool wrotePass = false;
    for (int colour = 0; colour <= 1; ++colour) {
      // The sixels of one colour, run-length encoded; trailing empty sixels are left out.
      std::string pass;
      int runLength = 0;
      char runSixel = 0;
      int pendingEmpty = 0;
      for (int i = 0; i < width; ++i) {
        uint8_t lit = litBits[static_cast<std::size_t>(i)];
        uint8_t bits = colour == 1 ? lit : static_cast<uint8_t>(allRows & ~lit);
        char sixel = static_cast<char>(kSixelBase + bits);
        if (runLength > 0 && sixel == runSixel) {
          ++runLength;
          continue;
        }
        if (runLength > 0) {
          if (runSixel == kSixelBase) {
            pendingEmpty += runLength;
          } else {
            AppendRun(pass, kSixelBase, pendingEmpty);
            pendingEmpty = 0;
            AppendRun(pass, runSixel, runLength);
          }
        }
        runSixel = sixel;
        runLength = 1;
      }
      if (runLength > 0 && runSixel != kSixelBase) {
        AppendRun(pass, kSixelBase, pendingEmpty);
        AppendRun(pass, runSixel, runLength);
      }
      if (pass.empty()) continue;
      if (wrotePass) out += '$';  // back to the band's start for the other colour
      out += colour == 0 ? "#0" : "#1";
      out += pass;
      wrotePass = true;
    }
  }
  out += "\x1b\\";
  return out;
}

std::vector<CellRect> ChangedCells(const Picture& previous, const Picture& current,
                                   const SixelGeometry& geometry) {
  const int targetWidth = geometry.cellWidth * geometry.columns;
  const int targetHeight = PictureHeight(geometry);
  std::vector<CellRect> cells;
  for (const Region& region : ChangedRegions(previous, current)) {
    // The target pixels that show the region's dots, then the cells that hold those pixels.
    int pixelLeft = FirstTargetOf(region.x, current.width, targetWidth);
    int pixelRight = FirstTargetOf(region.x + region.width, current.width, targetWidth) - 1;
    int pixelTop = FirstTargetOf(region.y, current.height, targetHeight);
    int pixelBottom = FirstTargetOf(region.y + region.height, current.height, targetHeight) - 1;
    if (pixelRight < pixelLeft || pixelBottom < pixelTop) continue;  // dots no pixel shows
    CellRect rect;
    rect.column = pixelLeft / geometry.cellWidth;
    rect.columns = pixelRight / geometry.cellWidth - rect.column + 1;
    rect.row = pixelTop / geometry.cellHeight;
    rect.rows = pixelBottom / geometry.cellHeight - rect.row + 1;
    // Runs of rows that share a cell row are joined, so no cell is drawn twice.
    if (!cells.empty() && rect.row <= cells.back().row + cells.back().rows) {
      CellRect& last = cells.back();
      int right = std::max(last.column + last.columns, rect.column + rect.columns);
      int bottom = std::max(last.row + last.rows, rect.row + rect.rows);
      last.column = std::min(last.column, rect.column);
      last.columns = right - last.column;
      last.rows = bottom - last.row;
    } else {
      cells.push_back(rect);
    }
  }
  return cells;
}

std::string EncodeSixel(const Picture& current, const Picture& previous,
                        const SixelGeometry& geometry) {
  if (current.Empty() || geometry.cellWidth <= 0 || geometry.cellHeight <= 0) return {};
  if (geometry.columns <= 0 || geometry.rows <= 0) return {};
  const CellRect whole{0, 0, geometry.columns, geometry.rows};
  auto wholePicture = [&] {
    return kBeginImages + CursorTo(geometry.originRow, geometry.originColumn) +
           SixelImage(current, geometry, whole) +
           "\x1b"
           "8";
  };
  std::vector<CellRect> changed = ChangedCells(previous, current, geometry);
  if (changed.empty()) return {};
  if (changed.size() == 1 && changed.front() == whole) return wholePicture();

  std::string patches = kBeginImages;
  int changedCells = 0;
  for (const CellRect& rect : changed) {
    patches += CursorTo(geometry.originRow + rect.row, geometry.originColumn + rect.column);
    patches += SixelImage(current, geometry, rect);
    changedCells += rect.columns * rect.rows;
  }
  patches +=
      "\x1b"
      "8";
  if (changedCells * 100 >= kCompareWholePercent * geometry.columns * geometry.rows) {
    std::string full = wholePicture();
    if (full.size() <= patches.size()) return full;
  }
  return patches;
}

}  // namespace host
