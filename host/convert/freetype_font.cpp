#include "host/convert/freetype_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H
#include FT_OUTLINE_H
#include FT_WINFONTS_H

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "font/input_limits.h"
#include "font/quote_input.h"
#include "host/convert/sfnt_outlines.h"

namespace host {
namespace {

using fenro::FormatError;

constexpr const char* kWhere = "FreeType";

// FreeType's own list of its errors and their texts (Debian builds it without FT_Error_String).
struct ErrorEntry {
  int code;
  const char* text;
};
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {e, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST \
  { 0, nullptr }          \
  }
constexpr ErrorEntry kErrors[] =
#include FT_ERRORS_H
    ;

std::string ErrorText(FT_Error error) {
  for (const ErrorEntry& entry : kErrors) {
    if (entry.text && entry.code == error) return entry.text;
  }
  return "error " + std::to_string(error);
}

struct LibraryDeleter {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using Library = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDeleter>;
using Face = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDeleter>;

Face OpenFace(FT_Library library, const std::vector<uint8_t>& bytes, FT_Long index) {
  FT_Face face = nullptr;
  const FT_Error error =
      FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), index, &face);
  if (error) throw FormatError(kWhere, "not a font FreeType reads (" + ErrorText(error) + ")");
  return Face(face);
}

// A strike: which face of the file (a FON holds one a size) and which of its bitmap sizes.
struct Strike {
  FT_Long face = 0;
  int size = 0;
  int width = 0;
  int height = 0;
};

std::string StrikesText(const std::vector<Strike>& strikes) {
  std::string text;
  for (const Strike& strike : strikes) {
    if (!text.empty()) text += ", ";
    text += std::to_string(strike.width) + " x " + std::to_string(strike.height);
  }
  return text;
}

// The strike asked for (by its height, then its width), or the largest that fits the whole cell.
Strike ChooseStrike(const std::vector<Strike>& strikes, std::optional<fenro::CellSize> wanted) {
  const Strike* chosen = nullptr;
  for (const Strike& strike : strikes) {
    if (wanted) {
      if (strike.height != wanted->height) continue;
      if (!chosen || (strike.width == wanted->width && chosen->width != wanted->width)) {
        chosen = &strike;
      }
    } else if (strike.height <= fenro::kGlyphRows && strike.width <= fenro::kGlyphColumns) {
      if (!chosen || strike.height > chosen->height ||
          (strike.height == chosen->height && strike.width > chosen->width)) {
        chosen = &strike;
      }
    }
  }
  // With none that fits, the smallest: its glyphs that fit the cell still convert, and the
  // first that does not is named, as in a BDF font.
  if (!chosen && !wanted) {
    chosen =
        &*std::min_element(strikes.begin(), strikes.end(), [](const Strike& a, const Strike& b) {
          return a.height != b.height ? a.height < b.height : a.width < b.width;
        });
  }
  if (!chosen) {
    throw FormatError(kWhere, "no strike " + std::to_string(wanted->height) +
                                  " pixels high; the font has " + StrikesText(strikes) +
                                  " (--size WxH picks one by its height)");
  }
  return *chosen;
}

// The rendered bitmap as rows of (width + 7) / 8 bytes, high bit leftmost.
std::vector<uint8_t> BitmapRows(const FT_Bitmap& bitmap, const std::string& name) {
  const int width = static_cast<int>(bitmap.width);
  const int rowBytes = (width + 7) / 8;
  std::vector<uint8_t> rows(static_cast<std::size_t>(rowBytes) * bitmap.rows);
  if (rows.empty()) return rows;
  const int pitch = std::abs(bitmap.pitch);
  for (unsigned y = 0; y < bitmap.rows; ++y) {
    // A negative pitch stores the rows from the bottom up.
    const unsigned from = bitmap.pitch < 0 ? bitmap.rows - 1 - y : y;
    const uint8_t* source = bitmap.buffer + static_cast<std::ptrdiff_t>(from) * pitch;
    uint8_t* target = &rows[y * static_cast<unsigned>(rowBytes)];
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
      std::copy(source, source + rowBytes, target);
      if (width % 8) target[rowBytes - 1] &= static_cast<uint8_t>(0xFF00 >> (width % 8));
    } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
      const unsigned half = std::max(bitmap.num_grays, static_cast<unsigned short>(2)) / 2;
      for (int x = 0; x < width; ++x) {
        if (source[x] >= half) target[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    } else {
      throw FormatError(kWhere, name + " comes in a pixel mode that is neither 1 bit nor grey");
    }
  }
  return rows;
}

std::string GlyphName(FT_Face face, FT_UInt index, FT_ULong code, bool unicode) {
  char text[64];
  std::snprintf(text, sizeof text, unicode ? "U+%04lX" : "code %lu", code);
  std::string name = text;
  char own[64];
  if (FT_HAS_GLYPH_NAMES(face) && FT_Get_Glyph_Name(face, index, own, sizeof own) == 0 && own[0]) {
    // The font's own text, quoted as all input is before it reaches a message.
    name += " (" + fenro::QuoteInput(own) + ")";
  }
  return name;
}

// Outlines are drawn as they are, unhinted: a font's programs could run FreeType's interpreter up
// to its limit of a million instructions for every glyph and every glyph a composite refers to,
// far past what the outline caps allow otherwise. A font of dots has its edges on the pixel grid
// at its height, so hinting changes nothing of it. FreeType hints a font it takes for "tricky" (one
// of a few old CJK fonts, known by family name or table checksums) even under FT_LOAD_NO_HINTING,
// unless FT_LOAD_NO_AUTOHINT is given too.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_AUTOHINT;

enum class Drawn { kFromOutline, kFromStrike, kNotInStrike, kCannot };

// The glyph drawn into the slot, one bit a dot. Its size is known before FreeType draws it: a
// bitmap's from its metrics alone, an outline's from its glyf data (points, contours, references
// and their levels) and then from its box, so no glyph can make FreeType allocate or work past
// the caps. A glyph FreeType draws as nothing while its glyf data has an outline means a damaged
// font: it is refused, never read as blank. kNotInStrike and kCannot for a glyph there is none
// of: one a bitmap font's strike does not hold (FreeType would draw it blank), or one FreeType
// cannot load or draw (a few of the field's Windows fonts have such); its codes count as having
// no glyph.
Drawn LoadAndDraw(FT_Face face, FT_UInt index, const std::string& name, SfntOutlines* outlines,
                  std::optional<int> strike) {
  if (strike && outlines && !outlines->HasOutlines()) {
    const std::optional<uint32_t> image = outlines->StrikeImageSize(*strike, index);
    if (!image) {
      throw FormatError(kWhere, name + ": the strike's index cannot be read: its table is damaged");
    }
    if (*image == 0) return Drawn::kNotInStrike;
  }
  OutlineSize outline;
  if (outlines && outlines->HasGlyf()) outline = outlines->Measure(index, name);
  if (FT_Load_Glyph(face, index, kLoadFlags | FT_LOAD_BITMAP_METRICS_ONLY) != 0) {
    return Drawn::kCannot;
  }
  const FT_GlyphSlot slot = face->glyph;
  const bool bitmap = slot->format == FT_GLYPH_FORMAT_BITMAP;
  long width = 0;
  long height = 0;
  if (bitmap) {
    width = slot->bitmap.width;
    height = slot->bitmap.rows;
  } else if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    width = (box.xMax - box.xMin) >> 6;
    height = (box.yMax - box.yMin) >> 6;
    if (outline.data && slot->outline.n_contours == 0) {
      throw FormatError(kWhere, name + " has an outline in the glyf table that FreeType draws " +
                                    "as nothing: the font is damaged");
    }
  }
  if (width > fenro::kLargestGlyphSide || height > fenro::kLargestGlyphSide) {
    throw FormatError(kWhere, name + " is " + std::to_string(width) + " x " +
                                  std::to_string(height) + " dots, larger than " +
                                  fenro::GlyphSideCapText());
  }
  if (bitmap && FT_Load_Glyph(face, index, kLoadFlags) != 0) return Drawn::kCannot;
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return Drawn::kCannot;
  return bitmap ? Drawn::kFromStrike : Drawn::kFromOutline;
}

// The characters the 256 codes stand for, as PlaceOnCells takes them: a Unicode font's through
// the code page, any other font's codes themselves. The first 256 characters are wanted in a
// Unicode font too: an ISO 8859-1 font, which FreeType maps to Unicode, is read by its own codes.
std::unordered_set<char32_t> WantedCharacters(bool unicode, const fenro::CodePage& page) {
  std::unordered_set<char32_t> wanted;
  for (int code = 0; code < fenro::kFontGlyphs; ++code) {
    const auto byte = static_cast<uint8_t>(code);
    wanted.insert(static_cast<char32_t>(code));
    if (unicode) {
      if (const std::optional<char32_t> ch = page.CharacterOf(byte)) wanted.insert(*ch);
    }
  }
  return wanted;
}

// Every glyph the character map reaches, with its characters; only those of the characters the
// codes want are drawn (at most 256, so a font of many large glyphs costs no more than a small
// one), the others are kept by their characters alone, for the line that says where a font's
// glyphs lie when none falls on a code.
fenro::SourceFont GlyphsOf(FT_Face face, const fenro::CodePage& page, SfntOutlines* outlines,
                           std::optional<int> strike) {
  if (static_cast<std::size_t>(face->num_glyphs) > fenro::kMostGlyphs) {
    throw FormatError(kWhere, "more than " + fenro::GlyphCountCapText());
  }
  fenro::SourceFont font;
  font.unicode = FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0;
  if (!font.unicode) {
    if (face->num_charmaps == 0) {
      if (outlines && outlines->Has("cmap")) {
        throw FormatError(kWhere,
                          "the cmap table is damaged: FreeType reads no character map "
                          "from it");
      }
      throw FormatError(kWhere, "the font maps no character codes");
    }
    FT_Set_Charmap(face, face->charmaps[0]);
  }
  const std::unordered_set<char32_t> wanted = WantedCharacters(font.unicode, page);
  const FT_Size_Metrics& metrics = face->size->metrics;
  const int ascent = static_cast<int>((metrics.ascender + 32) >> 6);
  const int descent = static_cast<int>((-metrics.descender + 32) >> 6);
  // The widest advance of all glyphs, as the font states it, the codes' glyphs or not.
  int widest = std::max(1, static_cast<int>((metrics.max_advance + 32) >> 6));
  std::unordered_map<FT_UInt, std::size_t> byIndex;  // a glyph several codes map to is one
  // Each glyph's state: drawn only when a code wants it, and left out if FreeType cannot draw it.
  constexpr char kUndrawn = 0, kDrawn = 1, kUndrawable = 2;
  std::vector<char> state;
  std::size_t named = 0;  // the characters of all glyphs, within the cap
  int tried = 0;
  int notInStrike = 0;
  int drawnCount = 0;
  std::string undrawable;  // the first glyph FreeType cannot draw
  int drawnFromStrike = 0;
  bool anyInk = false;
  FT_UInt index = 0;
  for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0;
       code = FT_Get_Next_Char(face, code, &index)) {
    if (++named > fenro::kMostCharacters) {
      throw FormatError(kWhere, "a character map of more than " + fenro::CharacterCountCapText());
    }
    const auto ch = static_cast<char32_t>(code);
    auto [entry, added] = byIndex.try_emplace(index, font.glyphs.size());
    if (added) {
      font.glyphs.emplace_back();
      state.push_back(kUndrawn);
    }
    fenro::SourceGlyph& glyph = font.glyphs[entry->second];
    char& drawn = state[entry->second];
    if (drawn == kUndrawable) continue;
    glyph.characters.push_back(ch);
    if (drawn == kDrawn || wanted.count(ch) == 0) continue;
    glyph.name = GlyphName(face, index, code, font.unicode);
    ++tried;
    const Drawn how = LoadAndDraw(face, index, glyph.name, outlines, strike);
    notInStrike += how == Drawn::kNotInStrike;
    if (how == Drawn::kCannot && undrawable.empty()) undrawable = glyph.name;
    if (how == Drawn::kNotInStrike || how == Drawn::kCannot) {
      // Its codes count as having no glyph, the ones before as well as those after.
      drawn = kUndrawable;
      glyph.characters.clear();
      continue;
    }
    drawn = kDrawn;
    ++drawnCount;
    drawnFromStrike += how == Drawn::kFromStrike;
    const FT_GlyphSlot slot = face->glyph;
    glyph.width = static_cast<int>(slot->bitmap.width);
    glyph.height = static_cast<int>(slot->bitmap.rows);
    glyph.left = slot->bitmap_left;
    glyph.top = ascent - slot->bitmap_top;
    glyph.rows = BitmapRows(slot->bitmap, glyph.name);
    anyInk =
        anyInk || std::any_of(glyph.rows.begin(), glyph.rows.end(), [](uint8_t b) { return b; });
    widest = std::max(widest, static_cast<int>((slot->advance.x + 32) >> 6));
  }
  if (drawnCount == 0 && !undrawable.empty()) {
    throw FormatError(kWhere, "not one of the glyphs the codes want can be drawn, such as " +
                                  undrawable + ": the font is damaged");
  }
  // A strike whose index is damaged misses glyphs the codes want, or draws every one of them
  // from an image of nothing. A blank font's strike holds all its glyphs.
  if (strike && !anyInk && tried > 0 && (drawnFromStrike == 0 || notInStrike > 0)) {
    const std::string table = outlines && outlines->Has("CBLC") ? "CBLC" : "EBLC";
    throw FormatError(kWhere, std::string(drawnFromStrike == 0
                                              ? "the strike holds none of the glyphs the codes want"
                                              : "the strike misses glyphs the codes want and draws "
                                                "the others blank") +
                                  ": its table (" + table + ") is damaged");
  }
  font.cell = fenro::CellSize{std::clamp(widest, 1, fenro::kGlyphColumns),
                              std::clamp(ascent + descent, 1, fenro::kGlyphRows)};
  return font;
}

// A Windows font's charset as the code page Windows gives it. OEM is the machine's DOS page,
// which the default code page is already; the others name no page iconv has in one byte.
std::string WindowsCharset(FT_Byte charset) {
  static const std::map<FT_Byte, const char*> pages = {
      {FT_WinFNT_ID_CP1252, "CP1252"}, {FT_WinFNT_ID_MAC, "MACINTOSH"},
      {FT_WinFNT_ID_CP932, "CP932"},   {FT_WinFNT_ID_CP949, "CP949"},
      {FT_WinFNT_ID_CP1361, "CP1361"}, {FT_WinFNT_ID_CP936, "CP936"},
      {FT_WinFNT_ID_CP950, "CP950"},   {FT_WinFNT_ID_CP1253, "CP1253"},
      {FT_WinFNT_ID_CP1254, "CP1254"}, {FT_WinFNT_ID_CP1258, "CP1258"},
      {FT_WinFNT_ID_CP1255, "CP1255"}, {FT_WinFNT_ID_CP1256, "CP1256"},
      {FT_WinFNT_ID_CP1257, "CP1257"}, {FT_WinFNT_ID_CP1251, "CP1251"},
      {FT_WinFNT_ID_CP874, "CP874"},   {FT_WinFNT_ID_CP1250, "CP1250"},
      {FT_WinFNT_ID_SYMBOL, "symbol"}, {FT_WinFNT_ID_OEM, ""},
  };
  const auto known = pages.find(charset);
  return known != pages.end() ? known->second : "Windows charset " + std::to_string(charset);
}

// The font with the charset it declares for its own codes: a FON's or FNT's charset, a PCF's
// CHARSET_REGISTRY-CHARSET_ENCODING. Not for a font FreeType maps to Unicode, save ISO 8859-1,
// whose codes are Unicode's first 256: its glyphs name their codes then.
fenro::SourceFont WithOwnCharset(FT_Face face, fenro::SourceFont font) {
  FT_WinFNT_HeaderRec header;
  const char* encoding = nullptr;
  const char* registry = nullptr;
  if (FT_Get_WinFNT_Header(face, &header) == 0) {
    if (!font.unicode) font.charset = WindowsCharset(header.charset);
  } else if (FT_Get_BDF_Charset_ID(face, &encoding, &registry) == 0 && registry && encoding) {
    const std::string charset = std::string(registry) + "-" + encoding;
    std::string upper = charset;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (!font.unicode || upper == "ISO8859-1") {
      font.charset = charset;
      font.unicode = false;
    }
  }
  return font;
}

}  // namespace

fenro::SourceFont ReadWithFreeType(const std::vector<uint8_t>& bytes,
                                   std::optional<fenro::CellSize> wanted,
                                   const fenro::CodePage& page) {
  FT_Library raw = nullptr;
  if (FT_Init_FreeType(&raw)) throw FormatError(kWhere, "FreeType cannot start");
  const Library library(raw);
  Face first = OpenFace(library.get(), bytes, 0);
  const FT_Long faces = first->num_faces;
  if (faces > fenro::kMostFaces)
    throw FormatError(kWhere, "more than " + fenro::FaceCountCapText());
  std::vector<Strike> strikes;
  for (FT_Long i = 0; i < faces; ++i) {
    const Face face = i == 0 ? nullptr : OpenFace(library.get(), bytes, i);
    const FT_Face each = i == 0 ? first.get() : face.get();
    if (each->num_fixed_sizes == 0) {
      // A strike table FreeType cannot follow is dropped, and the font would read as blank.
      // Each face's directory is checked, its tables' sums only for the face read: the faces
      // of a collection may share their tables.
      const std::optional<SfntOutlines> sfnt =
          SfntOutlines::Of(bytes, i, SfntOutlines::Checksums::kSkip);
      for (const char* tag : {"EBLC", "CBLC"}) {
        if (sfnt && sfnt->Has(tag)) {
          throw FormatError(kWhere, std::string("the ") + tag +
                                        " table is damaged: FreeType finds no strike in it");
        }
      }
    }
    for (int s = 0; s < each->num_fixed_sizes; ++s) {
      const FT_Bitmap_Size& size = each->available_sizes[s];
      strikes.push_back({i, s, size.width, size.height});
    }
  }
  if (strikes.empty()) {
    if (!FT_IS_SCALABLE(first))
      throw FormatError(kWhere, "the font has neither strikes nor outlines");
    const FT_UInt pixels = static_cast<FT_UInt>(wanted ? wanted->height : fenro::kGlyphRows);
    if (const FT_Error error = FT_Set_Pixel_Sizes(first.get(), 0, pixels)) {
      throw FormatError(kWhere, "cannot scale the outlines (" + ErrorText(error) + ")");
    }
    std::optional<SfntOutlines> outlines = SfntOutlines::Of(bytes, 0);
    return WithOwnCharset(
        first.get(), GlyphsOf(first.get(), page, outlines ? &*outlines : nullptr, std::nullopt));
  }
  const Strike strike = ChooseStrike(strikes, wanted);
  Face chosen = strike.face == 0 ? std::move(first) : OpenFace(library.get(), bytes, strike.face);
  if (const FT_Error error = FT_Select_Size(chosen.get(), strike.size)) {
    throw FormatError(kWhere, "cannot select the strike (" + ErrorText(error) + ")");
  }
  std::optional<SfntOutlines> outlines = SfntOutlines::Of(bytes, strike.face);
  return WithOwnCharset(chosen.get(),
                        GlyphsOf(chosen.get(), page, outlines ? &*outlines : nullptr, strike.size));
}

}  // namespace host
