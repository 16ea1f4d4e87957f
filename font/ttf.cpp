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

struct Point {
  int x;
  int y;
};

// What outlining a glyph works in, kept from glyph to glyph so that the font's 257 glyphs cost
// no allocations each (at a font this small they are most of the writer's time).
struct Outlining {
  std::vector<Rectangle> done;
  std::vector<Rectangle> open;
  std::vector<Rectangle> next;
  std::vector<Point> points;
  SfntBytes xs;
  SfntBytes ys;
};

// Runs of dots a row at a time, into work.done; a run exactly below one of the row above extends
// it.
void Rectangles(const std::vector<uint32_t>& rowBits, int width, Outlining& work) {
  std::vector<Rectangle>& done = work.done;
  std::vector<Rectangle>& open = work.open;
  std::vector<Rectangle>& next = work.next;
  done.clear();
  open.clear();
  for (int y = 0; y < static_cast<int>(rowBits.size()); ++y) {
    next.clear();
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
    std::swap(open, next);
  }
  done.insert(done.end(), open.begin(), open.end());
}

// The rectangles' corners in font units, clockwise as TrueType's filled contours go, after those
// in points; the inner contour of a hollow box is given counter-clockwise in its own right.
void AddCorners(const std::vector<Rectangle>& rectangles, int ascent, int unitsPerDot,
                std::vector<Point>& points) {
  for (const Rectangle& r : rectangles) {
    const int x0 = r.left * unitsPerDot;
    const int x1 = r.right * unitsPerDot;
    const int top = (ascent - r.top) * unitsPerDot;
    const int bottom = (ascent - r.top - r.rows) * unitsPerDot;
    points.insert(points.end(), {{x0, bottom}, {x0, top}, {x1, top}, {x1, bottom}});
  }
}

// One glyph's glyf entry of contours of four points each (nothing for none) after what t holds,
// and its bounds.
void AddGlyfEntry(const std::vector<Point>& points, GlyphBounds& bounds, SfntBytes& t,
                  Outlining& work) {
  bounds = {};
  if (points.empty()) return;
  bounds.empty = false;
  bounds.xMin = bounds.xMax = points[0].x;
  bounds.yMin = bounds.yMax = points[0].y;
  for (const Point& p : points) {
    bounds.xMin = std::min(bounds.xMin, p.x);
    bounds.xMax = std::max(bounds.xMax, p.x);
    bounds.yMin = std::min(bounds.yMin, p.y);
    bounds.yMax = std::max(bounds.yMax, p.y);
  }
  const std::size_t contours = points.size() / 4;
  t.S16(static_cast<int>(contours));
  t.S16(bounds.xMin);
  t.S16(bounds.yMin);
  t.S16(bounds.xMax);
  t.S16(bounds.yMax);
  for (std::size_t i = 0; i < contours; ++i) t.U16(static_cast<uint32_t>(4 * i + 3));
  t.U16(0);  // no instructions
  // Each point moves from the one before along one axis or both: a flag says for each axis
  // whether it stays, moves by one byte in which direction, or by a signed word (only a cell of
  // one row, whose dots are wider, moves that far); the coordinates follow all the flags.
  SfntBytes& xs = work.xs;
  SfntBytes& ys = work.ys;
  xs.Bytes().clear();
  ys.Bytes().clear();
  const auto move = [](int delta, uint8_t same, uint8_t shortVector, SfntBytes& out) -> uint8_t {
    if (delta == 0) return same;
    if (delta > -256 && delta < 256) {
      out.U8(static_cast<uint32_t>(delta > 0 ? delta : -delta));
      return static_cast<uint8_t>(shortVector | (delta > 0 ? same : 0));
    }
    out.S16(delta);
    return 0;
  };
  Point last{0, 0};
  for (const Point& p : points) {
    const uint8_t flag = 0x01 /* on the curve */ | move(p.x - last.x, 0x10, 0x02, xs) |
                         move(p.y - last.y, 0x20, 0x04, ys);
    t.U8(flag);
    last = p;
  }
  t.Append(xs.Bytes());
  t.Append(ys.Bytes());
  t.PadTo4();
}

// What a reader shows for a character the font lacks: the cell's box, hollow where the cell has
// room for it.
std::vector<Point> NotdefBox(CellSize cell, int ascent, int unitsPerDot) {
  std::vector<Point> points;
  AddCorners({{0, cell.width, 0, cell.height}}, ascent, unitsPerDot, points);
  if (cell.width >= 3 && cell.height >= 3) {
    std::vector<Point> inner;
    AddCorners({{1, cell.width - 1, 1, cell.height - 2}}, ascent, unitsPerDot, inner);
    points.insert(points.end(), inner.rbegin(), inner.rend());
  }
  return points;
}

}  // namespace

std::vector<uint8_t> WriteTtf(const Font& font, const CodePage& page, std::string_view family,
                              CellSize cell) {
  SfntLayout layout{cell, page, std::string(family), {}, true, 0, 0, 1};
  layout.bounds.resize(kSfntGlyphs);
  const int unitsPerDot = layout.UnitsPerDot();
  SfntBytes glyf;
  SfntBytes loca;
  // 257 glyphs of a few rectangles each; the room reserved spares the growing copies.
  glyf.Bytes().reserve(64 * kSfntGlyphs);
  loca.Bytes().reserve(4 * (kSfntGlyphs + 1));
  loca.U32(0);
  Outlining work;
  const auto add = [&](const std::vector<Point>& points, std::size_t glyph) {
    AddGlyfEntry(points, layout.bounds[glyph], glyf, work);
    loca.U32(static_cast<uint32_t>(glyf.Size()));
    layout.maxContours = std::max(layout.maxContours, static_cast<int>(points.size() / 4));
    layout.maxPoints = std::max(layout.maxPoints, static_cast<int>(points.size()));
  };
  add(NotdefBox(cell, layout.Ascent(), unitsPerDot), 0);
  for (int code = 0; code < kFontGlyphs; ++code) {
    Rectangles(CellRowBits(font[static_cast<std::size_t>(code)], cell), cell.width, work);
    work.points.clear();
    AddCorners(work.done, layout.Ascent(), unitsPerDot, work.points);
    add(work.points, static_cast<std::size_t>(1 + code));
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
