#include "font/sfnt_cmap.h"

#include <cstddef>
#include <limits>

#include "font/sfnt_tables.h"

namespace fenro {
namespace {

constexpr uint16_t kWindowsPlatform = 3;
constexpr uint16_t kUnicodeBmp = 1;
constexpr uint16_t kUnicodeFull = 10;
constexpr char32_t kLastBmp = 0xFFFF;     // format 4's closing segment; no character of its own
constexpr std::size_t kSegmentBytes = 8;  // endCode, startCode, idDelta, idRangeOffset

struct Mapping {
  char32_t ch;
  uint16_t glyph;
};

// A format 4 segment over mappings [from, to]: by a delta when the characters and their glyphs
// both follow one another, else through the glyph array (0 for the characters it skips).
struct Segment {
  std::size_t from, to;
  bool byDelta;
};

int FloorLog2(unsigned n) {
  int log = 0;
  while ((2u << log) <= n) ++log;
  return log;
}

// The fewest bytes over the mappings in order: the best split of the first j mappings is the
// best split of the first i plus one segment over i .. j-1, for the cheapest i.
std::vector<Segment> CheapestSegments(const std::vector<Mapping>& m) {
  const std::size_t n = m.size();
  // consecutive[i]: how many mappings from i on follow one another in character and glyph.
  std::vector<std::size_t> consecutive(n + 1, 0);
  for (std::size_t i = n; i-- > 0;) {
    consecutive[i] = 1;
    if (i + 1 < n && m[i + 1].ch == m[i].ch + 1 && m[i + 1].glyph == m[i].glyph + 1) {
      consecutive[i] += consecutive[i + 1];
    }
  }
  std::vector<std::size_t> cost(n + 1, std::numeric_limits<std::size_t>::max());
  std::vector<Segment> last(n + 1);
  cost[0] = 0;
  for (std::size_t j = 1; j <= n; ++j) {
    for (std::size_t i = j; i-- > 0;) {
      const bool byDelta = consecutive[i] >= j - i;
      const std::size_t span = m[j - 1].ch - m[i].ch + 1;
      const std::size_t bytes = kSegmentBytes + (byDelta ? 0 : 2 * span);
      if (cost[i] + bytes < cost[j]) {
        cost[j] = cost[i] + bytes;
        last[j] = {i, j - 1, byDelta};
      }
      // Past the run that ends at j-1 only arrays are left, and one whose glyphs alone cost
      // what the best split up to j does is beaten, as is every wider one.
      if (!byDelta && 2 * span >= cost[j]) break;
    }
  }
  std::vector<Segment> segments;
  for (std::size_t j = n; j > 0; j = last[j].from) segments.insert(segments.begin(), last[j]);
  return segments;
}

std::vector<uint8_t> Format4(const std::vector<Mapping>& m) {
  const std::vector<Segment> segments = CheapestSegments(m);
  const auto count = static_cast<unsigned>(segments.size() + 1);  // and the closing segment
  std::size_t arrayLength = 0;
  for (const Segment& s : segments) {
    if (!s.byDelta) arrayLength += m[s.to].ch - m[s.from].ch + 1;
  }
  const unsigned searchRange = 2u << FloorLog2(count);
  SfntBytes t;
  t.U16(4);
  t.U16(static_cast<uint32_t>(16 + 8 * count + 2 * arrayLength));
  t.U16(0);  // language
  t.U16(2 * count);
  t.U16(searchRange);
  t.U16(static_cast<uint32_t>(FloorLog2(count)));
  t.U16(2 * count - searchRange);
  for (const Segment& s : segments) t.U16(m[s.to].ch);
  t.U16(kLastBmp);
  t.U16(0);  // reserved
  for (const Segment& s : segments) t.U16(m[s.from].ch);
  t.U16(kLastBmp);
  for (const Segment& s : segments)
    t.U16(s.byDelta ? (m[s.from].glyph - m[s.from].ch) & 0xFFFF : 0);
  t.U16(1);  // U+FFFF to glyph 0
  // An array segment's offset leads from its own idRangeOffset to its first glyph in the array.
  std::size_t arrayAt = 0;
  for (std::size_t k = 0; k < segments.size(); ++k) {
    const Segment& s = segments[k];
    if (s.byDelta) {
      t.U16(0);
      continue;
    }
    t.U16(static_cast<uint32_t>(2 * (count - k) + 2 * arrayAt));
    arrayAt += m[s.to].ch - m[s.from].ch + 1;
  }
  t.U16(0);
  for (const Segment& s : segments) {
    if (s.byDelta) continue;
    std::size_t i = s.from;
    for (char32_t ch = m[s.from].ch; ch <= m[s.to].ch; ++ch) {
      t.U16(m[i].ch == ch ? m[i++].glyph : 0);
    }
  }
  return std::move(t.Bytes());
}

// Groups over the whole of Unicode: runs of characters on consecutive glyphs.
std::vector<uint8_t> Format12(const std::map<char32_t, uint16_t>& map) {
  struct Group {
    char32_t first, last;
    uint16_t glyph;
  };
  std::vector<Group> groups;
  for (const auto& [ch, glyph] : map) {
    if (!groups.empty() && groups.back().last + 1 == ch &&
        groups.back().glyph + (groups.back().last - groups.back().first) + 1 == glyph) {
      groups.back().last = ch;
    } else {
      groups.push_back({ch, ch, glyph});
    }
  }
  SfntBytes t;
  t.U16(12);
  t.U16(0);
  t.U32(static_cast<uint32_t>(16 + 12 * groups.size()));
  t.U32(0);  // language
  t.U32(static_cast<uint32_t>(groups.size()));
  for (const Group& g : groups) {
    t.U32(g.first);
    t.U32(g.last);
    t.U32(g.glyph);
  }
  return std::move(t.Bytes());
}

}  // namespace

std::vector<uint8_t> CmapTable(const std::map<char32_t, uint16_t>& map) {
  std::vector<Mapping> bmp;
  bool beyond = false;
  for (const auto& [ch, glyph] : map) {
    if (ch < kLastBmp) {
      bmp.push_back({ch, glyph});
    } else {
      beyond = true;
    }
  }
  const std::vector<uint8_t> format4 = Format4(bmp);
  const std::vector<uint8_t> format12 = beyond ? Format12(map) : std::vector<uint8_t>{};
  const uint32_t records = beyond ? 2 : 1;
  SfntBytes t;
  t.U16(0);
  t.U16(records);
  t.U16(kWindowsPlatform);
  t.U16(kUnicodeBmp);
  t.U32(4 + 8 * records);
  if (beyond) {
    t.U16(kWindowsPlatform);
    t.U16(kUnicodeFull);
    t.U32(static_cast<uint32_t>(4 + 8 * records + format4.size()));
  }
  t.Append(format4);
  t.Append(format12);
  return std::move(t.Bytes());
}

}  // namespace fenro
