// What the FreeType reader checks in an sfnt font (TrueType, OpenType, a collection of them)
// before FreeType draws from it: FreeType quietly drops a table that lies past the file's end and
// draws a glyph whose data it cannot find as nothing, so a damaged font would read as blank; and
// it loads a composite outline whole however many points its references add up to, so an outline
// is measured here, from its glyf data, before FreeType is asked for it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace host {

// The size of one glyph's outline, references followed.
struct OutlineSize {
  bool data = false;    // the glyph's glyf data has contours, its own or its references'
  long points = 0;      // in all, each reference counted as often as it is made
  long contours = 0;    // likewise
  long references = 0;  // to other glyphs, each counted as often as it is made, and theirs
  int depth = 0;        // levels of references: 0 for a simple glyph
};

class SfntOutlines {
 public:
  struct Table {
    uint32_t offset = 0;
    uint32_t length = 0;
  };
  // Whether each table's checksum is compared with the directory's: FreeType reads a table
  // whatever its bytes, so one changed byte could draw other glyphs, or none, without a word.
  // Every font of the field that FENRO was tried on has them right.
  enum class Checksums { kVerify, kSkip };

  // The face of a file that is an sfnt font or collection; nullopt for any other file (a PCF, a
  // FON), and for a face the collection does not have (FreeType says so then). Throws FormatError
  // for a table directory that is cut short, a table past the file's end or (verified) with
  // another checksum, and a table whose partner is missing (loca without glyf, EBLC without EBDT
  // and the like).
  static std::optional<SfntOutlines> Of(const std::vector<uint8_t>& bytes, long face,
                                        Checksums check = Checksums::kVerify);

  bool Has(const std::string& tag) const { return tables_.count(tag) != 0; }
  // Whether the face has glyf outlines at all.
  bool HasGlyf() const { return Has("glyf") && Has("loca") && Has("head"); }
  // The glyph's outline, measured; throws FormatError, naming the glyph by name, for one past a
  // cap (points, contours, depth of references) or whose data lies past the glyf table.
  OutlineSize Measure(unsigned glyph, const std::string& name);
  // Whether the face has glyf data that draws anything: a bitmap font's glyf is empty or absent.
  bool HasOutlines() const { return HasGlyf() && tables_.at("glyf").length > 0; }
  // The bytes of the glyph's image in the strike (EBLC or CBLC, in FreeType's order of strikes):
  // 0 for a glyph the strike does not hold, nothing where its index cannot be read.
  std::optional<uint32_t> StrikeImageSize(int strike, unsigned glyph) const;

 private:
  SfntOutlines(const std::vector<uint8_t>& bytes, std::map<std::string, Table> tables);
  OutlineSize MeasureAt(unsigned glyph, int level, const std::string& name);
  // The glyph's data in glyf: offset from the file's start and length.
  Table GlyphData(unsigned glyph, const std::string& name) const;

  const std::vector<uint8_t>* bytes_;
  std::map<std::string, Table> tables_;
  bool longLoca_ = false;
  std::map<unsigned, OutlineSize> measured_;
};

}  // namespace host
