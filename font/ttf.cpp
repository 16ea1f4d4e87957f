#include "font/ttf.h"

#include <algorithm>
#include <string>

#include "font/sfnt_tables.h"

namespace fenro {
namespace {

// A block of dots: columns [left, right), rows [top, top + rows) from the cell's top.
struct Rectangle {
  int left;
  int right;
  int top;
  int rows;
};

// Runs of dots a row at a time; a run exactly below one of the row above extends it.
std::vector<Rectangle> Rectangles(const std::vector<uint32_t>& rowBits, int width) {
  std::vector<Rectangle> done;
  std::vector<Rectangle> open;
  for (int y = 0; y < static_cast<int>(rowBits.size()); ++y) {
    std::vector<Rectangle> next;
    const uint32_t bits = rowBits[static_cast<std::size_t>(y)];
    for (int x = 0; x < width;) {
      if (!(bits >> (width - 1 - x) & 1)) {
        ++x;
        continue;
      }
      int end = x;
      while (end < width && (bits >> (width - 1 - end) & 1)) ++end;
      const auto above = std::find_if(open.begin(), open.end(), [&](const Rectangle& r) {
        return r.left == x && r.right == end;
      });
      if (above != open.end()) {
        ++above->rows;
        next.push_back(*above);
        open.erase(above);
      } else {
        next.push_back({x, end, y, 1});
      }
      x = end;
    }
    done.insert(done.end(), open.begin(), open.end());
    open = std::move(next);
  }
  done.insert(done.end(), open.begin(), open.end());
  return done;
}

// One glyph's glyf entry (empty for a blank glyph) and its bounds.
std::vector<uint8_t> GlyfEntry(const std::vector<Rectangle>& rectangles, int ascent,
                               GlyphBounds& bounds) {
  bounds = {};
  if (rectangles.empty()) return {};
  struct Point {
    int x;
    int y;
  };
  std::vector<Point> points;
  for (const Rectangle& r : rectangles) {
    const int x0 = r.left * kUnitsPerDot;
    const int x1 = r.right * kUnitsPerDot;
    const int top = (ascent - r.top) * kUnitsPerDot;
    const int bottom = (ascent - r.top - r.rows) * kUnitsPerDot;
    // Clockwise, as TrueType's filled contours go.
    points.insert(points.end(), {{x0, bottom}, {x0, top}, {x1, top}, {x1, bottom}});
  }
  bounds.empty = false;
  bounds.xMin = bounds.xMax = points[0].x;
  bounds.yMin = bounds.yMax = points[0].y;
  for (const Point& p : points) {
    bounds.xMin = std::min(bounds.xMin, p.x);
    bounds.xMax = std::max(bounds.xMax, p.x);
    bounds.yMin = std::min(bounds.yMin, p.y);
    bounds.yMax = std::max(bounds.yMax, p.y);
  }
  SfntBytes t;
  t.S16(static_cast<int>(rectangles.size()));
  t.S16(bounds.xMin);
  t.S16(bounds.yMin);
  t.S16(bounds.xMax);
  t.S16(bounds.yMax);
  for (std::size_t i = 0; i < rectangles.size(); ++i) t.U16(static_cast<uint32_t>(4 * i + 3));
  t.U16(0);  // no instructions
  // Each point moves from the one before along one axis or both, by less than 256 units (the
  // cell is 24 x 16 dots of kUnitsPerDot): a flag says for each axis whether it stays, or moves
  // by one byte in which direction; the bytes follow all the flags.
  std::vector<uint8_t> xs;
  std::vector<uint8_t> ys;
  Point last{0, 0};
  for (const Point& p : points) {
    uint8_t flag = 0x01;  // on the curve
    const int dx = p.x - last.x;
    const int dy = p.y - last.y;
    if (dx == 0) {
      flag |= 0x10;  // x the same
    } else {
      flag |= dx > 0 ? 0x12 : 0x02;  // one byte, positive or negative
      xs.push_back(static_cast<uint8_t>(dx > 0 ? dx : -dx));
    }
    if (dy == 0) {
      flag |= 0x20;  // y the same
    } else {
      flag |= dy > 0 ? 0x24 : 0x04;
      ys.push_back(static_cast<uint8_t>(dy > 0 ? dy : -dy));
    }
    t.U8(flag);
    last = p;
  }
  t.Append(xs);
  t.Append(ys);
  t.PadTo4();
  return std::move(t.Bytes());
}

}  // namespace

std::vector<uint8_t> WriteTtf(const Font& font, const CodePage& page, std::string_view family,
                              CellSize cell) {
  SfntLayout layout{cell, page, std::string(family), {}, true, 0, 0, 1};
  layout.bounds.resize(kSfntGlyphs);  // .notdef stays empty
  SfntBytes glyf;
  SfntBytes loca;
  loca.U32(0);
  loca.U32(0);  // .notdef
  for (int code = 0; code < kFontGlyphs; ++code) {
    const std::vector<Rectangle> rectangles =
        Rectangles(CellRowBits(font[static_cast<std::size_t>(code)], cell), cell.width);
    GlyphBounds& bounds = layout.bounds[static_cast<std::size_t>(1 + code)];
    glyf.Append(GlyfEntry(rectangles, layout.Ascent(), bounds));
    loca.U32(static_cast<uint32_t>(glyf.Size()));
    layout.maxContours = std::max(layout.maxContours, static_cast<int>(rectangles.size()));
    layout.maxPoints = std::max(layout.maxPoints, 4 * static_cast<int>(rectangles.size()));
  }
  std::vector<SfntTable> tables = CommonTables(layout);
  // A control program, though the glyphs need no hints: FreeType draws a font without any
  // program through its auto-hinter, which moves edges off the dot grid. This one turns dropout
  // control off (PUSHB 0, SCANCTRL); a dot is a whole pixel, so nothing can drop out.
  tables.push_back({"prep", {0xB0, 0x00, 0x85}});
  tables.push_back({"glyf", std::move(glyf.Bytes())});
  tables.push_back({"loca", std::move(loca.Bytes())});
  return AssembleSfnt(std::move(tables));
}

}  // namespace fenro
