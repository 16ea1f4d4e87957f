/*
 * Walks the tables of an sfnt font directly in the file's bytes. Of finds the face's table
 * directory, throws for a table it finds damaged, and hands the map of offsets and lengths to the
 * constructor, which takes from head how wide the loca entries are. GlyphData uses that width to
 * find one glyph's bytes, and MeasureAt adds up their points and contours and, by calling itself,
 * those of the glyphs they refer to, storing each result in measured_. StrikeImageSize stands
 * apart from these and reads the index of bitmap strikes.
 */
#include "host/convert/sfnt_outlines.h"

#include <algorithm>
#include <array>
#include <utility>

#include "font/input_limits.h"
#include "font/quote_input.h"
#include "font/source_font.h"

namespace host {
namespace {

using fenro::FormatError;

constexpr const char* kWhere = "FreeType";

// Reads size bytes, at most 4, high byte first: 01 02 gives 258. It checks no bounds, so the
// caller proves the range first.
uint32_t Be(const std::vector<uint8_t>& bytes, std::size_t at, int size) {
  uint32_t value = 0;
  for (int i = 0; i < size; ++i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

// Subtracts rather than adds, since at + size could wrap round; the first test keeps the
// difference from going below zero.
bool Within(const std::vector<uint8_t>& bytes, std::size_t at, std::size_t size) {
  return at <= bytes.size() && size <= bytes.size() - at;
}

bool IsSfntVersion(uint32_t version) {
  return version == 0x00010000 || version == 0x74727565 /* true */ ||
         version == 0x4F54544F /* OTTO */;
}

// Tables that hold nothing without each other: the first names where the second's data lie.
constexpr std::array<std::pair<const char*, const char*>, 3> kPartners = {{
    {"loca", "glyf"},
    {"EBLC", "EBDT"},
    {"CBLC", "CBDT"},
}};

// Component flags of a composite glyph.
constexpr uint16_t kArgsAreWords = 0x0001;
constexpr uint16_t kHasScale = 0x0008;
constexpr uint16_t kMoreComponents = 0x0020;
constexpr uint16_t kHasXyScale = 0x0040;
constexpr uint16_t kHasTwoByTwo = 0x0080;

// The sum of the table's 32-bit words, the last padded with zeros; head's is taken with its
// checkSumAdjustment (bytes 8 to 11) as zero.
uint32_t Checksum(const std::vector<uint8_t>& bytes, const SfntOutlines::Table& table, bool head) {
  // The sum wraps at 32 bits. A table of 6 bytes adds two words, the second made of bytes 4 and 5
  // and two zeros.
  uint32_t sum = 0;
  for (std::size_t i = 0; i < table.length; i += 4) {
    uint32_t word = 0;
    for (std::size_t j = i; j < i + 4; ++j) {
      const bool kept = j < table.length && !(head && j >= 8 && j < 12);
      word = word << 8 | (kept ? bytes[table.offset + j] : 0);
    }
    sum += word;
  }
  return sum;
}

}  // namespace

std::optional<SfntOutlines> SfntOutlines::Of(const std::vector<uint8_t>& bytes, long face,
                                             Checksums check) {
  if (bytes.size() < 12) return std::nullopt;
  std::size_t directory = 0;
  if (Be(bytes, 0, 4) == 0x74746366 /* ttcf */) {
    const uint32_t faces = Be(bytes, 8, 4);
    if (face < 0 || static_cast<uint32_t>(face) >= faces ||
        !Within(bytes, 12 + 4 * static_cast<std::size_t>(face), 4)) {
      return std::nullopt;
    }
    directory = Be(bytes, 12 + 4 * static_cast<std::size_t>(face), 4);
    if (!Within(bytes, directory, 12)) {
      throw FormatError(kWhere, "face " + std::to_string(face) + "'s table directory lies past " +
                                    "the end of the file");
    }
  }
  if (!IsSfntVersion(Be(bytes, directory, 4))) return std::nullopt;
  const std::size_t count = Be(bytes, directory + 4, 2);
  if (!Within(bytes, directory + 12, 16 * count)) {
    throw FormatError(
        kWhere, "the table directory is cut short: it names " + std::to_string(count) + " tables");
  }
  std::map<std::string, Table> tables;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t record = directory + 12 + 16 * i;
    const std::string tag(bytes.begin() + static_cast<std::ptrdiff_t>(record),
                          bytes.begin() + static_cast<std::ptrdiff_t>(record + 4));
    const Table table{Be(bytes, record + 8, 4), Be(bytes, record + 12, 4)};
    if (!Within(bytes, table.offset, table.length)) {
      throw FormatError(kWhere,
                        "the '" + fenro::QuoteInput(tag) + "' table lies past the end of the file");
    }
    // Checksum reads the table without a bounds check, so this must come after the test of its
    // range.
    if (check == Checksums::kVerify &&
        Checksum(bytes, table, tag == "head") != Be(bytes, record + 4, 4)) {
      throw FormatError(kWhere, "the '" + fenro::QuoteInput(tag) + "' table is damaged: its " +
                                    "checksum is not the one the table directory gives");
    }
    // emplace keeps the first of two records with the same tag.
    tables.emplace(tag, table);
  }
  for (const auto& [index, data] : kPartners) {
    const bool hasIndex = tables.count(index) != 0;
    const bool hasData = tables.count(data) != 0;
    if (hasIndex != hasData) {
      throw FormatError(kWhere, std::string("the font has a ") + (hasIndex ? index : data) +
                                    " table but no " + (hasIndex ? data : index) +
                                    " table: the directory is damaged");
    }
  }
  return SfntOutlines(bytes, std::move(tables));
}

// Keeps a pointer to the caller's bytes, not a copy, so they must outlive this object and stay
// unchanged.
SfntOutlines::SfntOutlines(const std::vector<uint8_t>& bytes, std::map<std::string, Table> tables)
    : bytes_(&bytes), tables_(std::move(tables)) {
  const auto head = tables_.find("head");
  // Bytes 50 and 51 of head tell short loca entries (0) from long ones; a head under 54 bytes
  // leaves them short.
  if (head != tables_.end() && head->second.length >= 54) {
    longLoca_ = Be(bytes, head->second.offset + 50, 2) != 0;
  }
}

// A glyph's data runs from its own loca entry to the next one's. With short entries glyph 3 reads
// at bytes 6 and 8 of loca; values of 100 and 130 double to 200 and 260, which makes 60 bytes.
// at() throws when loca or glyf is absent, so HasGlyf must hold before this is called.
SfntOutlines::Table SfntOutlines::GlyphData(unsigned glyph, const std::string& name) const {
  const Table loca = tables_.at("loca");
  const Table glyf = tables_.at("glyf");
  const int size = longLoca_ ? 4 : 2;
  const std::size_t at = loca.offset + static_cast<std::size_t>(glyph) * size;
  if (static_cast<std::size_t>(glyph + 2) * size > loca.length) {
    // A bitmap font's outlines may be an empty glyf and a loca as short; where glyf holds
    // outlines, a glyph loca does not reach would draw as nothing.
    if (glyf.length == 0) return {glyf.offset, 0};
    throw FormatError(kWhere, name + " lies past the end of the loca table: the font is damaged");
  }
  uint32_t start = Be(*bytes_, at, size);
  uint32_t end = Be(*bytes_, at + static_cast<std::size_t>(size), size);
  if (!longLoca_) {
    start *= 2;
    end *= 2;
  }
  // Equal offsets pass and give length 0, a blank glyph; an end below start would make the length
  // wrap.
  if (end < start || end > glyf.length) {
    throw FormatError(
        kWhere, name + "'s outline lies past the end of the glyf table: the font is " + "damaged");
  }
  return {glyf.offset + start, end - start};
}

// Looks the glyph up in three steps: the strike's 48-byte record, its array of 8-byte glyph
// ranges, then the subtable of the first range that holds the glyph, whose format says how sizes
// are stored. EBLC is taken before CBLC when a font has both.
std::optional<uint32_t> SfntOutlines::StrikeImageSize(int strike, unsigned glyph) const {
  const auto found = tables_.count("EBLC") ? tables_.find("EBLC") : tables_.find("CBLC");
  if (found == tables_.end()) return std::nullopt;
  const Table eblc = found->second;
  const std::vector<uint8_t>& bytes = *bytes_;
  // Every read stays inside the table, or the index cannot be read.
  const auto in = [&](std::size_t at, std::size_t size) {
    return at <= eblc.length && size <= eblc.length - at;
  };
  const auto read = [&](std::size_t at, int size) { return Be(bytes, eblc.offset + at, size); };
  const std::size_t record = 8 + 48 * static_cast<std::size_t>(strike);
  if (strike < 0 || !in(record, 48)) return std::nullopt;
  const std::size_t array = read(record, 4);
  const std::size_t subtables = read(record + 8, 4);
  if (!in(array, 8 * subtables)) return std::nullopt;
  for (std::size_t i = 0; i < subtables; ++i) {
    const unsigned first = read(array + 8 * i, 2);
    const unsigned last = read(array + 8 * i + 2, 2);
    if (glyph < first || glyph > last) continue;
    const std::size_t at = array + read(array + 8 * i + 4, 4);
    if (!in(at, 8)) return std::nullopt;
    const uint32_t format = read(at, 2);
    const std::size_t k = glyph - first;
    const std::size_t body = at + 8;
    switch (format) {
      case 1:    // 32-bit offsets, one a glyph and one more
      case 3: {  // 16-bit ones
        const int size = format == 1 ? 4 : 2;
        // The later entry lies furthest, so testing it covers both reads. In a range starting at
        // 10, glyph 12 in format 3 has k = 2 and reads at body + 4 and body + 6.
        if (!in(body + (k + 1) * size, size)) return std::nullopt;
        const uint32_t from = read(body + k * size, size);
        const uint32_t to = read(body + (k + 1) * size, size);
        return to > from ? to - from : 0;
      }
      case 2:  // every glyph of the range one size
        if (!in(body, 4)) return std::nullopt;
        return read(body, 4);
      case 4: {  // the glyphs it holds, each with its offset, and one more
        if (!in(body, 4)) return std::nullopt;
        const std::size_t count = read(body, 4);
        // Pairs of glyph number and 16-bit offset, 4 bytes each; the extra pair gives the last
        // glyph its end.
        if (!in(body + 4, 4 * (count + 1))) return std::nullopt;
        for (std::size_t g = 0; g < count; ++g) {
          if (read(body + 4 + 4 * g, 2) != glyph) continue;
          const uint32_t from = read(body + 4 + 4 * g + 2, 2);
          const uint32_t to = read(body + 4 + 4 * (g + 1) + 2, 2);
          return to > from ? to - from : 0;
        }
        return 0;
      }
      case 5: {  // the glyphs it holds, every one the same size
        if (!in(body, 16)) return std::nullopt;
        const uint32_t size = read(body, 4);
        const std::size_t count = read(body + 12, 4);
        if (!in(body + 16, 2 * count)) return std::nullopt;
        for (std::size_t g = 0; g < count; ++g) {
          if (read(body + 16 + 2 * g, 2) == glyph) return size;
        }
        return 0;
      }
      default:
        return std::nullopt;
    }
  }
  return 0;
}

OutlineSize SfntOutlines::Measure(unsigned glyph, const std::string& name) {
  return MeasureAt(glyph, 0, name);
}

// level counts the references followed so far from the glyph Measure was asked for, and name stays
// that glyph's, so a fault in a component is reported under the glyph being measured.
OutlineSize SfntOutlines::MeasureAt(unsigned glyph, int level, const std::string& name) {
  const auto tooDeep = [&](int depth) {
    if (depth <= fenro::kDeepestReferences) return;
    throw FormatError(kWhere,
                      name + " has references nested more than " + fenro::ReferenceDepthCapText());
  };
  tooDeep(level);  // a glyph that refers to itself ends here too
  if (const auto known = measured_.find(glyph); known != measured_.end()) {
    // The stored result may have been reached at a shallower level, so its own depth is added: at
    // level 3 a known depth of 2 counts as 5.
    tooDeep(level + known->second.depth);
    return known->second;
  }
  const Table data = GlyphData(glyph, name);
  OutlineSize size;
  // FreeType draws nothing for data too short for a glyph's header; it says so when loading.
  if (data.length >= 10) {
    // Signed: a negative count marks a composite glyph, and 0 leaves every size at zero.
    const auto contours = static_cast<int16_t>(Be(*bytes_, data.offset, 2));
    const std::size_t end = data.offset + data.length;
    if (contours > 0) {
      size.contours = contours;
      // The contour ends are point numbers from 0, so the last one plus 1 is the number of points:
      // with 3 contours it lies at byte 14 of the data, and 11 there means 12 points.
      const std::size_t last = data.offset + 10 + 2 * static_cast<std::size_t>(contours - 1);
      if (last + 2 <= end) size.points = static_cast<long>(Be(*bytes_, last, 2)) + 1;
    } else if (contours < 0) {
      std::size_t at = data.offset + 10;
      for (bool more = true; more && at + 4 <= end;) {
        const uint32_t flags = Be(*bytes_, at, 2);
        const uint32_t component = Be(*bytes_, at + 2, 2);
        const OutlineSize part = MeasureAt(component, level + 1, name);
        size.points += part.points;
        size.contours += part.contours;
        // A glyph of two components, one of which refers to one more, makes (1 + 0) + (1 + 1) = 3
        // references and a depth of 2.
        size.references += 1 + part.references;
        size.depth = std::max(size.depth, part.depth + 1);
        // Checked at each step, so no sum of references can grow without bound.
        if (size.points > fenro::kMostOutlinePoints) break;
        if (size.contours > fenro::kMostOutlineContours) break;
        if (size.references > fenro::kMostOutlineReferences) break;
        // Flags and glyph number take 4 bytes, then come the arguments and the scale as flagged:
        // word arguments with a single scale make 4 + 4 + 2 = 10.
        at += 4 + (flags & kArgsAreWords ? 4 : 2) + (flags & kHasScale ? 2 : 0) +
              (flags & kHasXyScale ? 4 : 0) + (flags & kHasTwoByTwo ? 8 : 0);
        more = (flags & kMoreComponents) != 0;
      }
    }
  }
  // Thrown before the result is stored, so measured_ holds only outlines within the caps.
  if (size.points > fenro::kMostOutlinePoints) {
    throw FormatError(kWhere,
                      name + " has an outline of more than " + fenro::OutlinePointsCapText());
  }
  if (size.contours > fenro::kMostOutlineContours) {
    throw FormatError(kWhere,
                      name + " has an outline of more than " + fenro::OutlineContoursCapText());
  }
  if (size.references > fenro::kMostOutlineReferences) {
    throw FormatError(kWhere,
                      name + " has an outline of more than " + fenro::OutlineReferencesCapText());
  }
  // References to empty glyphs alone (a no-break space made of the space) draw nothing either.
  size.data = size.contours > 0;
  measured_.emplace(glyph, size);
  return size;
}

}  // namespace host
