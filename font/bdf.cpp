#include "font/bdf.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <optional>
#include <vector>

#include "font/hex_digits.h"
#include "font/input_limits.h"
#include "font/quote_input.h"

namespace fenro {
namespace {

constexpr int kLargestNumber = 0x7FFFFF;

bool IsBlank(char ch) {
  return ch == ' ' || ch == '\t';
}

// No keyword takes more words than this; the rest of a line is not split, so a long line of
// short words cannot cost more than the line itself.
constexpr std::size_t kMostWords = 16;

// The words of one line into words (emptied first, its storage kept for the next line), the
// first kMostWords of them; a quoted property value stays one word, without its quotes.
void SplitWords(std::string_view line, std::vector<std::string_view>& words) {
  words.clear();
  std::size_t at = 0;
  while (at < line.size() && words.size() < kMostWords) {
    if (IsBlank(line[at])) {
      ++at;
      continue;
    }
    if (line[at] == '"') {
      const std::size_t end = line.find('"', at + 1);
      const std::size_t stop = end == std::string_view::npos ? line.size() : end;
      words.push_back(line.substr(at + 1, stop - at - 1));
      at = stop + 1;
      continue;
    }
    std::size_t stop = at;
    while (stop < line.size() && !IsBlank(line[stop])) ++stop;
    words.push_back(line.substr(at, stop - at));
    at = stop;
  }
}

// The value of a hex digit in either case, or -1: looked up, since the digits of random dots
// follow no pattern a branch could guess.
int HexDigit(char ch) {
  return kHexDigits[static_cast<unsigned char>(ch)];
}

// The code of a glyph named as the writer names the codes it writes unencoded, "code" and two hex
// digits ("code14"), else -1.
int PositionOfName(std::string_view name) {
  if (name.size() != 6 || name.substr(0, 4) != "code") return -1;
  const int high = HexDigit(name[4]);
  const int low = HexDigit(name[5]);
  return high < 0 || low < 0 ? -1 : high << 4 | low;
}

// Compares without regard to the case of text; upper itself must be given in capitals. The cast is
// needed since toupper is undefined for a negative char.
bool Upper(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) != upper[i]) return false;
  }
  return true;
}

class BdfParser {
 public:
  BdfParser(LineSource& lines, const GlyphFilter& keep) : lines_(lines), keep_(keep) {}

  SourceFont Parse() {
    if (!NextLine() || words_.empty() || words_[0] != "STARTFONT") {
      Fail("not a BDF font (no STARTFONT)");
    }
    for (;;) {
      if (!NextLine()) Fail("the file ends before ENDFONT");
      if (words_.empty()) continue;
      const std::string_view key = words_[0];
      if (key == "ENDFONT") break;
      if (key == "FONTBOUNDINGBOX") {
        // Words 1 to 4 are width, height, x offset and y offset, so "8 16 0 -2" gives top 14,
        // right 8 and bottom -2. The three are set together, so a set boxRight_ vouches for
        // boxBottom_ below.
        boxTop_ = Number(2) + Number(4);
        boxRight_ = Number(1) + Number(3);
        boxBottom_ = Number(4);
      } else if (key == "STARTPROPERTIES") {
        Properties();
      } else if (key == "STARTCHAR") {
        Char();
      } else if (key == "ENDCHAR" || key == "BITMAP" || key == "BBX" || key == "ENCODING") {
        Fail(std::string(key) + " outside STARTCHAR ... ENDCHAR");
      }
    }
    const int ascent = ascent_ ? *ascent_ : boxTop_ ? *boxTop_ : kGlyphRows;
    // Turns rows above the baseline into rows below the cell's top: with ascent 14, a 16-row box
    // whose top is 14 lands at 0, and a dot whose top is 2 lands at 12.
    for (SourceGlyph& glyph : font_.glyphs) glyph.top = ascent - glyph.top;
    if (boxRight_) {
      // The cell: as wide as the widest advance (else the box), as high as the line (ascent and
      // descent) where the font gives it, else down to the box's bottom.
      const int below = descent_ && ascent_ ? *descent_ : -*boxBottom_;
      font_.cell = CellSize{std::clamp(widest_ > 0 ? widest_ : *boxRight_, 1, kGlyphColumns),
                            std::clamp(ascent + below, 1, kGlyphRows)};
    }
    return std::move(font_);
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw FormatError(LineText(line_), what);
  }

  bool NextLine() {
    std::string_view line;
    if (!lines_.Next(line)) return false;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++line_;
    SplitWords(line, words_);
    if (!words_.empty() && words_[0] == "COMMENT") words_.clear();
    return true;
  }

  int Number(std::size_t index) const {
    if (index >= words_.size()) Fail(std::string(words_[0]) + " lacks a number");
    const std::string_view word = words_[index];
    int value = 0;
    const char* begin = word.data();
    if (!word.empty() && word[0] == '+') ++begin;
    const auto [end, error] = std::from_chars(begin, word.data() + word.size(), value);
    // from_chars takes a minus but no plus, so a leading plus was stepped over. The whole word
    // must be used up: "12x" is refused.
    if (error != std::errc{} || end != word.data() + word.size() || begin == end) {
      Fail("'" + QuoteInput(word) + "' is not a number");
    }
    // Larger numbers are no real font's, and sums of two smaller ones cannot overflow.
    if (value > kLargestNumber || value < -kLargestNumber) Fail("a number out of range");
    return value;
  }

  void Properties() {
    for (;;) {
      if (!NextLine()) Fail("the file ends before ENDPROPERTIES");
      if (words_.empty()) continue;
      const std::string_view key = words_[0];
      if (key == "ENDPROPERTIES") break;
      if (key == "FONT_ASCENT") {
        ascent_ = Number(1);
      } else if (key == "FONT_DESCENT") {
        descent_ = Number(1);
      } else if (key == "CHARSET_REGISTRY" && words_.size() > 1) {
        registry_ = words_[1];
      } else if (key == "CHARSET_ENCODING" && words_.size() > 1) {
        encoding_ = words_[1];
      }
    }
    // ISO 646 IRV is ASCII, the start of Unicode; FreeType's PCF reader counts it so too. Any
    // other registry is a character set of the font's own codes, ISO 8859-1 too: its code page
    // places the glyphs of codes it gives no character as well.
    font_.unicode = Upper(registry_, "ISO10646") ||
                    (Upper(registry_, "ISO646.1991") && Upper(encoding_, "IRV"));
    if (!font_.unicode && !registry_.empty()) {
      font_.charset =
          std::string(registry_) + (encoding_.empty() ? "" : "-") + std::string(encoding_);
    }
  }

  void Char() {
    if (++glyphs_ > kMostGlyphs) Fail("more than " + GlyphCountCapText());
    SourceGlyph glyph;
    glyph.name = "glyph " + (words_.size() > 1 ? QuoteInput(words_[1]) : std::string("?"));
    glyph.name += " (" + LineText(line_) + ")";
    if (words_.size() > 1) glyph.position = PositionOfName(words_[1]);
    std::optional<int> encoding;
    bool boxed = false;
    for (;;) {
      if (!NextLine()) Fail("the file ends inside a glyph");
      if (words_.empty()) continue;
      const std::string_view key = words_[0];
      if (key == "ENDCHAR") Fail("ENDCHAR before BITMAP");
      if (key == "STARTCHAR" || key == "ENDFONT")
        Fail("ENDCHAR missing before " + std::string(key));
      if (key == "ENCODING") {
        encoding = Number(1);
      } else if (key == "DWIDTH") {
        widest_ = std::max(widest_, Number(1));
      } else if (key == "BBX") {
        glyph.width = Number(1);
        glyph.height = Number(2);
        glyph.left = Number(3);
        glyph.top = Number(4) + glyph.height;  // rows above the baseline, until the ascent is known
        const auto size = [&] {
          return "a BBX of " + std::to_string(glyph.width) + " x " + std::to_string(glyph.height);
        };
        if (glyph.width < 0 || glyph.height < 0) Fail(size());
        if (glyph.width > kLargestGlyphSide || glyph.height > kLargestGlyphSide) {
          Fail(size() + ", larger than " + GlyphSideCapText());
        }
        boxed = true;
      } else if (key == "BITMAP") {
        if (!boxed) Fail("BITMAP before BBX");
        Bitmap(glyph);
        if (!NextLine() || words_.empty() || words_[0] != "ENDCHAR") Fail("ENDCHAR missing");
        break;
      }
    }
    // An unencoded glyph is kept too: its name may give its place, and if not it is counted
    // among the glyphs that fall on no code.
    if (encoding && *encoding >= 0) glyph.characters.push_back(static_cast<char32_t>(*encoding));
    if (!keep_ || keep_(font_, glyph)) font_.glyphs.push_back(std::move(glyph));
  }

  void Bitmap(SourceGlyph& glyph) {
    const std::size_t rowBytes = static_cast<std::size_t>(glyph.RowBytes());
    // Room for the rows at once (the box is within the caps, and the rows must all come).
    glyph.rows.reserve(rowBytes * static_cast<std::size_t>(glyph.height));
    for (int y = 0; y < glyph.height; ++y) {
      if (!NextLine()) Fail("the file ends inside a BITMAP");
      const std::string_view row = words_.empty() ? std::string_view() : words_[0];
      if (row.size() < 2 * rowBytes || words_.size() > 1) {
        Fail("a BITMAP row of " + std::to_string(rowBytes) + " bytes expected");
      }
      for (std::size_t i = 0; i < rowBytes; ++i) {
        const int high = HexDigit(row[2 * i]);
        const int low = HexDigit(row[2 * i + 1]);
        if (high < 0 || low < 0) Fail("a BITMAP row that is not hex");
        glyph.rows.push_back(static_cast<uint8_t>(high << 4 | low));
      }
    }
  }

  LineSource& lines_;
  const GlyphFilter& keep_;
  std::size_t line_ = 0;
  std::size_t glyphs_ = 0;
  std::vector<std::string_view> words_;
  SourceFont font_;
  std::optional<int> ascent_;
  std::optional<int> boxTop_;
  std::optional<int> boxRight_;
  std::optional<int> boxBottom_;
  std::optional<int> descent_;
  int widest_ = 0;  // the largest DWIDTH
  // Copies: the line they were read from does not last.
  std::string registry_;
  std::string encoding_;
};

// Each call's text must fit in 127 characters, because n is the length snprintf wanted and not
// what it stored. The family name, which can be of any length, has to be joined with += instead.
void AppendFormat(std::string& out, const char* format, auto... values) {
  char line[128];
  const int n = std::snprintf(line, sizeof line, format, values...);
  out.append(line, static_cast<std::size_t>(n));
}

}  // namespace

SourceFont ReadBdf(std::string_view text) {
  TextLines lines(text);
  return ReadBdf(lines, nullptr);
}

SourceFont ReadBdf(LineSource& lines, const GlyphFilter& keep) {
  return BdfParser(lines, keep).Parse();
}

bool IsBdfFamilyName(std::string_view family) {
  if (family.empty()) return false;
  for (char ch : family) {
    // A hyphen would start a new XLFD field and a quote would end the property's string. Where
    // char is signed, bytes from 80h up are negative and fall to the first test.
    if (ch < 0x20 || ch > 0x7E || ch == '-' || ch == '?' || ch == '*' || ch == ',' || ch == '"') {
      return false;
    }
  }
  return true;
}

std::string WriteBdf(const Font& font, const CodePage& page, std::string_view family,
                     CellSize cell) {
  const bool unicode = page.unicode;
  const std::string registry = unicode ? "ISO10646" : "FontSpecific";
  const std::string encoding = unicode ? "1" : "0";
  const std::string name(family);
  const int descent = BdfDescent(cell.height);
  const int ascent = cell.height - descent;
  std::string out;
  out.reserve(40000);
  out += "STARTFONT 2.1\n";
  out += "FONT -Fenro-" + name + "-Medium-R-Normal--";
  AppendFormat(out, "%d-%d-72-72-C-%d-", cell.height, 10 * cell.height, 10 * cell.width);
  out += registry + "-" + encoding + "\n";
  AppendFormat(out, "SIZE %d 72 72\n", cell.height);
  AppendFormat(out, "FONTBOUNDINGBOX %d %d 0 %d\n", cell.width, cell.height, -descent);
  out += "STARTPROPERTIES 17\n";
  out += "FOUNDRY \"Fenro\"\n";
  out += "FAMILY_NAME \"" + name + "\"\n";
  out += "WEIGHT_NAME \"Medium\"\nSLANT \"R\"\nSETWIDTH_NAME \"Normal\"\nADD_STYLE_NAME \"\"\n";
  AppendFormat(out, "PIXEL_SIZE %d\nPOINT_SIZE %d\n", cell.height, 10 * cell.height);
  out += "RESOLUTION_X 72\nRESOLUTION_Y 72\nSPACING \"C\"\n";
  AppendFormat(out, "AVERAGE_WIDTH %d\n", 10 * cell.width);
  out += "CHARSET_REGISTRY \"" + registry + "\"\nCHARSET_ENCODING \"" + encoding + "\"\n";
  AppendFormat(out, "FONT_ASCENT %d\nFONT_DESCENT %d\n", ascent, descent);
  // The glyph shown for characters the font lacks: code 0's, or the first that is encoded.
  const auto writtenUnder = CodesOfTheirCharacters(page);
  int defaultCode = 0;
  while (defaultCode < kFontGlyphs - 1 &&
         writtenUnder[static_cast<std::size_t>(defaultCode)] != defaultCode)
    ++defaultCode;
  AppendFormat(out, "DEFAULT_CHAR %u\n",
               static_cast<unsigned>(page.characters[static_cast<std::size_t>(defaultCode)]));
  out += "ENDPROPERTIES\n";
  AppendFormat(out, "CHARS %d\n", kFontGlyphs);
  static const char kHex[] = "0123456789ABCDEF";
  const int rowBytes = (cell.width + 7) / 8;
  // The scalable width: the advance in thousandths of the pixel size.
  const int swidth = 1000 * cell.width / cell.height;
  for (int code = 0; code < kFontGlyphs; ++code) {
    const auto byte = static_cast<uint8_t>(code);
    if (writtenUnder[byte] == byte) {
      const auto ch = static_cast<unsigned>(*page.CharacterOf(byte));
      AppendFormat(out, unicode ? "STARTCHAR uni%04X\n" : "STARTCHAR code%02X\n", ch);
      AppendFormat(out, "ENCODING %u\n", ch);
    } else {
      AppendFormat(out, "STARTCHAR code%02X\nENCODING -1\n", static_cast<unsigned>(code));
    }
    AppendFormat(out, "SWIDTH %d 0\nDWIDTH %d 0\nBBX %d %d 0 %d\nBITMAP\n", swidth, cell.width,
                 cell.width, cell.height, -descent);
    const std::vector<uint8_t> rows = CellRowBytes(font[static_cast<std::size_t>(code)], cell);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      out += kHex[rows[i] >> 4];
      out += kHex[rows[i] & 0x0F];
      if ((i + 1) % static_cast<std::size_t>(rowBytes) == 0) out += '\n';
    }
    out += "ENDCHAR\n";
  }
  out += "ENDFONT\n";
  return out;
}

}  // namespace fenro
