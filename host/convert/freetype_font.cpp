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

#include "font/input_limits.h"
#include "font/quote_input.h"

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

// The glyph loaded into the slot, drawn one bit a dot; a glyph larger than the cap is refused
// before it is drawn, so no outline can make FreeType draw a bitmap of any size. False for a
// glyph FreeType cannot load or draw.
bool LoadAndDraw(FT_Face face, FT_UInt index, const std::string& name) {
  if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) != 0) return false;
  const FT_GlyphSlot slot = face->glyph;
  long width = 0;
  long height = 0;
  if (slot->format == FT_GLYPH_FORMAT_BITMAP) {
    width = slot->bitmap.width;
    height = slot->bitmap.rows;
  } else if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    width = (box.xMax - box.xMin) >> 6;
    height = (box.yMax - box.yMin) >> 6;
  }
  if (width > fenro::kLargestGlyphSide || height > fenro::kLargestGlyphSide) {
    throw FormatError(kWhere, name + " is " + std::to_string(width) + " x " +
                                  std::to_string(height) + " dots, larger than " +
                                  fenro::GlyphSideCapText());
  }
  return FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) == 0;
}

fenro::SourceFont GlyphsOf(FT_Face face) {
  if (static_cast<std::size_t>(face->num_glyphs) > fenro::kMostGlyphs) {
    throw FormatError(kWhere, "more than " + fenro::GlyphCountCapText());
  }
  fenro::SourceFont font;
  font.unicode = FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0;
  if (!font.unicode) {
    if (face->num_charmaps == 0) throw FormatError(kWhere, "the font maps no character codes");
    FT_Set_Charmap(face, face->charmaps[0]);
  }
  const FT_Size_Metrics& metrics = face->size->metrics;
  const int ascent = static_cast<int>((metrics.ascender + 32) >> 6);
  const int descent = static_cast<int>((-metrics.descender + 32) >> 6);
  int widest = 1;
  std::map<FT_UInt, std::size_t> byIndex;  // a glyph several codes map to is rendered once
  std::size_t named = 0;                   // the characters of all glyphs, within the cap
  FT_UInt index = 0;
  for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0;
       code = FT_Get_Next_Char(face, code, &index)) {
    if (++named > fenro::kMostCharacters) {
      throw FormatError(kWhere, "a character map of more than " + fenro::CharacterCountCapText());
    }
    if (const auto known = byIndex.find(index); known != byIndex.end()) {
      font.glyphs[known->second].characters.push_back(static_cast<char32_t>(code));
      continue;
    }
    fenro::SourceGlyph glyph;
    glyph.name = GlyphName(face, index, code, font.unicode);
    glyph.characters.push_back(static_cast<char32_t>(code));
    // A glyph FreeType cannot draw is left out: its codes count as having no glyph.
    if (!LoadAndDraw(face, index, glyph.name)) continue;
    const FT_GlyphSlot slot = face->glyph;
    glyph.width = static_cast<int>(slot->bitmap.width);
    glyph.height = static_cast<int>(slot->bitmap.rows);
    glyph.left = slot->bitmap_left;
    glyph.top = ascent - slot->bitmap_top;
    glyph.rows = BitmapRows(slot->bitmap, glyph.name);
    widest = std::max(widest, static_cast<int>((slot->advance.x + 32) >> 6));
    byIndex.emplace(index, font.glyphs.size());
    font.glyphs.push_back(std::move(glyph));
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
                                   std::optional<fenro::CellSize> wanted) {
  FT_Library raw = nullptr;
  if (FT_Init_FreeType(&raw)) throw FormatError(kWhere, "FreeType cannot start");
  const Library library(raw);
  Face first = OpenFace(library.get(), bytes, 0);
  std::vector<Strike> strikes;
  const FT_Long faces = first->num_faces;
  for (FT_Long i = 0; i < faces; ++i) {
    const Face face = i == 0 ? nullptr : OpenFace(library.get(), bytes, i);
    const FT_Face each = i == 0 ? first.get() : face.get();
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
    return WithOwnCharset(first.get(), GlyphsOf(first.get()));
  }
  const Strike strike = ChooseStrike(strikes, wanted);
  Face chosen = strike.face == 0 ? std::move(first) : OpenFace(library.get(), bytes, strike.face);
  if (const FT_Error error = FT_Select_Size(chosen.get(), strike.size)) {
    throw FormatError(kWhere, "cannot select the strike (" + ErrorText(error) + ")");
  }
  return WithOwnCharset(chosen.get(), GlyphsOf(chosen.get()));
}

}  // namespace host
