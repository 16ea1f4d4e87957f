#include "host/convert/convert.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "font/bdf.h"
#include "font/cell_size.h"
#include "font/hex.h"
#include "font/input_limits.h"
#include "font/kdf.h"
#include "font/otb.h"
#include "font/psf.h"
#include "font/quote_input.h"
#include "font/sfnt_tables.h"
#include "font/source_font.h"
#include "font/specimen.h"
#include "font/ttf.h"
#include "host/convert/font_format.h"
#include "host/convert/freetype_font.h"
#include "host/convert/gzip.h"
#include "host/convert/input_file.h"
#include "host/convert/output_file.h"
#include "host/convert/png_file.h"

namespace host {
namespace {

constexpr int kBadInput = 2;
constexpr int kCannotWrite = 1;

// Ends the conversion with an exit status and the one line that says why.
struct Failure {
  Failure(int status, std::string message) : status(status), message(std::move(message)) {}
  int status;
  std::string message;
};

FontFormat ChosenFormat(const std::string& named, const std::string& path, const char* option) {
  if (!named.empty()) {
    std::optional<FontFormat> format = FontFormatByName(named);
    if (!format) {
      throw Failure(
          kBadInput,
          std::string("option ") + option +
              " takes kdf, psf, psfu, psf.gz, bdf, hex, png, pcf, fnt, fon, otb or ttf, not '" +
              fenro::QuoteInput(named) + "'");
    }
    return *format;
  }
  std::optional<FontFormat> format = FontFormatOfPath(path);
  if (!format) {
    throw Failure(kBadInput, "cannot tell the format of " + fenro::QuoteInput(path) +
                                 " from its name; give " + option + " FORMAT");
  }
  return *format;
}

std::string_view AsText(const std::vector<uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

struct LoadedFont {
  fenro::Font font{};
  int missing = 0;
  int cropped = 0;
  // The source's own cell, for formats that have one: the cell it declares, widened to hold the
  // glyphs placed.
  std::optional<fenro::CellSize> cell;
  std::string note;  // a line on how the input was read, if it was not as its format has it
};

// A KDF of another size, as Get reads it: the line that says so.
std::string KdfSizeNote(uint64_t size, int missing) {
  const std::size_t whole = sizeof(fenro::Font);
  std::string note = std::to_string(size) + " bytes, where a font has " + std::to_string(whole) +
                     "; read as Get reads it, ";
  if (size < whole) return note + std::to_string(missing) + " glyphs not whole (blank or cut)";
  return note + "the " + std::to_string(size - whole) + " bytes after the font ignored";
}

std::string Thousands(std::size_t n) {
  std::string digits = std::to_string(n);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

// Why a font gave not one of the 256 codes a glyph: where its glyphs lie, and what to try.
std::string NothingPlaced(const fenro::SourceFont& source, const fenro::CodePage& page) {
  char32_t low = 0x10FFFF;
  char32_t high = 0;
  for (const fenro::SourceGlyph& glyph : source.glyphs) {
    for (char32_t ch : glyph.characters) {
      low = std::min(low, ch);
      high = std::max(high, ch);
    }
  }
  const std::string count = Thousands(source.glyphs.size()) + " glyphs";
  if (source.glyphs.empty()) return "the font holds no glyphs";
  if (low > high) return "its " + count + " name no characters";
  char span[64];
  if (!source.unicode) {
    std::snprintf(span, sizeof span, "%u..%u", static_cast<unsigned>(low),
                  static_cast<unsigned>(high));
    return "none of its glyphs lies at a code from 0 to 255: its " + count + " lie at codes " +
           span + " of its own encoding";
  }
  std::snprintf(span, sizeof span, "U+%04X..U+%04X", static_cast<unsigned>(low),
                static_cast<unsigned>(high));
  const std::string pageText = page.unicode ? page.name : "U+0000..U+00FF (--codepage none)";
  return "none of its characters falls on a code of " + pageText + ": its " + count + " lie at " +
         span + "; try another --codepage, or --codepage none";
}

LoadedFont Load(const ConvertOptions& options, FontFormat format) {
  std::vector<uint8_t> bytes;
  std::string error;
  // A font file is read only as far as it may go: the editor's own as far as its font, any
  // other one byte past the cap, to tell that it is larger.
  const std::size_t largest =
      format == FontFormat::Kdf ? sizeof(fenro::Font) : fenro::kLargestFontFile + 1;
  uint64_t fileSize = 0;
  if (!ReadFileStart(options.input, largest, bytes, fileSize, error)) {
    throw Failure(kBadInput, error);
  }
  if (format == FontFormat::Kdf) {
    fenro::KdfFont kdf = fenro::ReadKdf(bytes);
    if (fileSize == sizeof(fenro::Font)) return {kdf.font, 0, 0, std::nullopt, ""};
    return {kdf.font, 0, 0, std::nullopt, KdfSizeNote(fileSize, kdf.missing)};
  }
  if (bytes.size() > fenro::kLargestFontFile) {
    throw Failure(kBadInput,
                  fenro::QuoteInput(options.input) + ": larger than " + fenro::FontFileCapText());
  }
  if (IsGzip(bytes)) bytes = Gunzip(bytes);
  fenro::SourceFont source;
  if (ReadByFreeType(format)) source = ReadWithFreeType(bytes, options.size, options.codePage);
  switch (format) {
    case FontFormat::Psf:
    case FontFormat::Psfu:
    case FontFormat::PsfGz:
      source = fenro::ReadPsf(bytes);
      break;
    case FontFormat::Bdf:
      source = fenro::ReadBdf(AsText(bytes));
      break;
    case FontFormat::Hex:
      source = fenro::ReadHex(AsText(bytes));
      break;
    case FontFormat::Kdf:
    case FontFormat::Png:
    case FontFormat::Pcf:
    case FontFormat::Fnt:
    case FontFormat::Otb:
    case FontFormat::Ttf:
      break;
  }
  fenro::PlacedFont placed = fenro::PlaceOnCells(source, options.codePage, options.crop);
  if (placed.missing + placed.uncharted == fenro::kFontGlyphs) {
    throw Failure(kBadInput, options.input + ": " + NothingPlaced(source, options.codePage));
  }
  const fenro::CellSize declared = source.cell.value_or(placed.reach);
  return {placed.font, placed.missing, placed.cropped,
          fenro::CellSize{std::max(declared.width, placed.reach.width),
                          std::max(declared.height, placed.reach.height)},
          ""};
}

std::vector<uint8_t> AsBytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> Store(const ConvertOptions& options, FontFormat format,
                           const fenro::Font& font, fenro::CellSize cell) {
  const fenro::CodePage* table = options.codePage.unicode ? &options.codePage : nullptr;
  switch (format) {
    case FontFormat::Kdf:
      return fenro::WriteKdf(font);
    case FontFormat::Psf:
      return fenro::WritePsf2(font, table, cell);
    case FontFormat::Psfu:
      return fenro::WritePsf2(font, &options.codePage, cell);
    case FontFormat::PsfGz:
      return Gzip(fenro::WritePsf2(font, table, cell));
    case FontFormat::Bdf:
      return AsBytes(fenro::WriteBdf(font, options.codePage, options.family, cell));
    case FontFormat::Hex:
      return AsBytes(fenro::WriteHex(font, options.codePage, cell));
    case FontFormat::Ttf:
      return fenro::WriteTtf(font, options.codePage, options.family, cell);
    case FontFormat::Otb:
      return fenro::WriteOtb(font, options.codePage, options.family, cell);
    case FontFormat::Pcf:
    case FontFormat::Fnt:
      break;
    case FontFormat::Png: {
      std::vector<uint8_t> png = EncodeGreyPng(fenro::DrawSpecimen(font, options.scale));
      if (png.empty()) throw Failure(kCannotWrite, "libpng cannot encode the specimen");
      return png;
    }
  }
  return {};
}

struct CutToCell {
  fenro::CellSize cell;
  int cropped = 0;
};

// The cell to write: the one asked for, else the source's own, else the whole 24 x 16. Dots beyond
// a cell that was asked for refuse the conversion, naming the first code that has them, unless
// --crop cuts them off.
CutToCell CutToTheCell(const ConvertOptions& options, LoadedFont& loaded) {
  if (!options.size) {
    return {loaded.cell.value_or(fenro::kWholeCell)};
  }
  CutToCell cut{*options.size};
  for (int code = 0; code < fenro::kFontGlyphs; ++code) {
    fenro::Glyph& glyph = loaded.font[static_cast<std::size_t>(code)];
    if (!fenro::HasDotsOutside(glyph, cut.cell)) continue;
    if (!options.crop) {
      char name[32];
      const std::optional<char32_t> ch = options.codePage.CharacterOf(static_cast<uint8_t>(code));
      if (ch) {
        std::snprintf(name, sizeof name, "code %02Xh (U+%04X)", static_cast<unsigned>(code),
                      static_cast<unsigned>(*ch));
      } else {
        std::snprintf(name, sizeof name, "code %02Xh", static_cast<unsigned>(code));
      }
      throw Failure(kBadInput, fenro::QuoteInput(options.input) + ": " + name +
                                   " has dots beyond the " + fenro::CellSizeText(cut.cell) +
                                   " cell (--crop cuts them off)");
    }
    fenro::CropToCell(glyph, cut.cell);
    ++cut.cropped;
  }
  return cut;
}

// Every piece of input in a message is quoted already; the whole line is quoted once more so
// that nothing from elsewhere can reach the terminal as a control sequence either.
void Note(const std::string& message) {
  std::fprintf(stderr, "fenro: %s\n",
               fenro::QuoteInput(message, fenro::kLongestMessageLine).c_str());
}

// A .hex names each glyph by its character alone: the glyphs with dots at codes that have no
// character of their own under the code page are not in it, and the line says which.
void NoteLeftOut(const ConvertOptions& options, const fenro::Font& font) {
  std::string codes;
  int count = 0;
  for (int code = 0; code < fenro::kFontGlyphs; ++code) {
    const auto byte = static_cast<uint8_t>(code);
    const fenro::Glyph& glyph = font[byte];
    const bool blank = std::all_of(glyph.begin(), glyph.end(), [](auto b) { return b == 0; });
    if (blank || options.codePage.NamesItsCharacter(byte)) continue;
    char hex[8];
    std::snprintf(hex, sizeof hex, "%s%02Xh", count == 0 ? "" : " ", static_cast<unsigned>(code));
    if (++count <= 8) codes += hex;
  }
  if (count == 0) return;
  Note(options.output + ": " + std::to_string(count) + " glyphs left out, at codes " +
       options.codePage.name + " gives no character of their own (" + codes +
       (count > 8 ? " ..." : "") + ")");
}

}  // namespace

int RunConvert(const ConvertOptions& options) {
  try {
    const FontFormat from = ChosenFormat(options.from, options.input, "--from");
    const FontFormat to = ChosenFormat(options.to, options.output, "--to");
    if (from == FontFormat::Png) {
      throw Failure(kBadInput, "a PNG specimen cannot be read back; convert from the font");
    }
    if (to == FontFormat::Pcf || to == FontFormat::Fnt) {
      throw Failure(kBadInput, std::string("fenro reads ") + FontFormatName(to) +
                                   " fonts but does not write them; write bdf (bdftopcf makes a "
                                   "PCF of it)");
    }
    if (!fenro::IsBdfFamilyName(options.family)) {
      throw Failure(kBadInput, "option --family takes printable ASCII without - ? * , or \"");
    }
    LoadedFont loaded;
    try {
      loaded = Load(options, from);
    } catch (const std::runtime_error& error) {  // FormatError, SizeError
      throw Failure(kBadInput, fenro::QuoteInput(options.input) + ": " + error.what());
    } catch (const std::bad_alloc&) {  // the caps leave room enough; this is a last resort
      throw Failure(kBadInput, fenro::QuoteInput(options.input) + ": not enough memory to read it");
    }
    const CutToCell cut = CutToTheCell(options, loaded);
    const std::vector<uint8_t> bytes = Store(options, to, loaded.font, cut.cell);
    std::string error, notice;
    if (!WriteFileReplacing(options.output, bytes, error, notice)) {
      throw Failure(kCannotWrite, error);
    }
    if (!notice.empty()) Note(notice);
    if (!loaded.note.empty()) Note(options.input + ": " + loaded.note);
    if (to == FontFormat::Hex) NoteLeftOut(options, loaded.font);
    if ((to == FontFormat::Ttf || to == FontFormat::Otb) &&
        options.family.size() > fenro::kLongestSfntFamily) {
      Note(options.output + ": the family name is cut to its first " +
           std::to_string(fenro::kLongestSfntFamily) + " characters, all the name table holds");
    }
    if (loaded.missing > 0) {
      Note(fenro::QuoteInput(options.input) + ": " + std::to_string(loaded.missing) +
           " of 256 codes have no glyph and are left blank");
    }
    if (loaded.cropped > 0) {
      Note(fenro::QuoteInput(options.input) + ": " + std::to_string(loaded.cropped) +
           " glyphs were cropped to the 24 x 16 cell");
    }
    if (cut.cropped > 0) {
      Note(fenro::QuoteInput(options.input) + ": " + std::to_string(cut.cropped) +
           " glyphs were cropped to the " + fenro::CellSizeText(cut.cell) + " cell");
    }
    return 0;
  } catch (const Failure& failure) {
    Note(failure.message);
    return failure.status;
  }
}

}  // namespace host
