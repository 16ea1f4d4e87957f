#include "host/convert/conversion.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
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
#include "host/convert/codes_left_out.h"
#include "host/convert/placeable_glyphs.h"
#include "host/convert/reading_page.h"

namespace host {
namespace {

constexpr int kBadInput = kConvertBadInput;
constexpr int kCannotWrite = kConvertCannotWrite;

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
      throw Failure(kBadInput, std::string("option ") + option + " takes " + FontFormatNamesText() +
                                   ", not '" + fenro::QuoteInput(named) + "'");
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
  // The code page the font was read in, which the output is written in too.
  fenro::CodePage page;
  std::string pageNote;  // the line naming it, when the font's own charset chose it
  int unplaced = 0;      // glyphs of the source on no code
  std::size_t glyphs = 0;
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
  // Built forwards: GCC 12 takes inserts into a short string for overlapping copies.
  const std::string digits = std::to_string(n);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

// Why a font gave not one of the 256 codes a glyph: where its glyphs lie (all, as placed), and
// what to try.
std::string NothingPlaced(const GlyphSpan& all, bool unicode, const fenro::CodePage& page) {
  const char32_t low = all.low;
  const char32_t high = all.high;
  const std::string count = Thousands(all.glyphs) + " glyphs";
  if (all.glyphs == 0) return "the font holds no glyphs";
  if (low > high) return "its " + count + " name no characters";
  char span[64];
  if (!unicode) {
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

bool IsGzip(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 2 && bytes[0] == 0x1f && bytes[1] == 0x8b;
}

// A library the host lacks: its format cannot be converted here.
template <typename Function>
const Function& Needed(const Function& library, const char* what) {
  if (!library) throw Failure(kBadInput, std::string("cannot ") + what + " here");
  return library;
}

// The source on the 256 codes under the page it is read in. A source read as it streams holds
// only the glyphs it can place: all is then the span of every glyph, and dropped how many it
// left out; else both come from the source.
LoadedFont Placed(const ConvertOptions& options, fenro::SourceFont source, ReadingPage reading,
                  const GlyphSpan* all, std::size_t dropped) {
  // Codes of a charset of its own become the characters of its page, each glyph keeping its
  // code as its place; under "none" the codes stand as they are.
  if (reading.NamesThroughCharset()) {
    source = fenro::NamedThrough(std::move(source), *reading.charset);
  }
  fenro::PlacedFont placed = fenro::PlaceOnCells(source, reading.page, options.crop);
  if (placed.missing + placed.uncharted == fenro::kFontGlyphs) {
    const GlyphSpan span = all ? *all : SpanOf(source);
    throw Failure(kBadInput,
                  options.input + ": " + NothingPlaced(span, source.unicode, reading.page));
  }
  const fenro::CellSize declared = source.cell.value_or(placed.reach);
  return {placed.font,
          placed.missing,
          placed.cropped,
          fenro::CellSize{std::max(declared.width, placed.reach.width),
                          std::max(declared.height, placed.reach.height)},
          "",
          std::move(reading.page),
          std::move(reading.note),
          placed.unplaced + static_cast<int>(dropped),
          source.glyphs.size() + dropped};
}

// A BDF or .hex read as it streams; nothing for one to be read whole (gzip, or a font whose
// charset came too late to sort its glyphs by).
std::optional<LoadedFont> LoadStreamed(const ConvertOptions& options, FontFormat format,
                                       const OpenSourceLines& open) {
  const std::string tooLarge =
      fenro::QuoteInput(options.input) + ": larger than " + fenro::FontFileCapText();
  std::string error;
  std::unique_ptr<SourceLines> lines = open(fenro::kLargestFontFile, tooLarge, error);
  if (!lines) throw Failure(kBadInput, error);
  PlaceableGlyphs placeable(options);
  fenro::SourceFont source;
  try {
    const std::string_view start = lines->Start();
    if (start.size() == 2 && static_cast<uint8_t>(start[0]) == 0x1f &&
        static_cast<uint8_t>(start[1]) == 0x8b) {
      return std::nullopt;
    }
    const fenro::GlyphFilter keep = [&](const fenro::SourceFont& font,
                                        const fenro::SourceGlyph& glyph) {
      return placeable.Keep(font, glyph);
    };
    source =
        format == FontFormat::Bdf ? fenro::ReadBdf(*lines, keep) : fenro::ReadHex(*lines, keep);
  } catch (const SourceLines::Failed& failed) {
    throw Failure(kBadInput, failed.what());
  }
  if (!placeable.SortedFor(source)) return std::nullopt;
  ReadingPage reading = PageToReadIn(options, source.unicode, source.charset);
  return Placed(options, std::move(source), std::move(reading), &placeable.Span(),
                placeable.Dropped());
}

LoadedFont Load(const ConvertOptions& options, FontFormat format, const ReadSource& read,
                const ConversionLibraries& libraries, const OpenSourceLines& lines) {
  if (lines && (format == FontFormat::Bdf || format == FontFormat::Hex)) {
    if (std::optional<LoadedFont> streamed = LoadStreamed(options, format, lines)) {
      return std::move(*streamed);
    }
  }
  std::vector<uint8_t> bytes;
  std::string error;
  // A font file is read only as far as it may go: the editor's own as far as its font, any
  // other one byte past the cap, to tell that it is larger.
  const std::size_t largest =
      format == FontFormat::Kdf ? sizeof(fenro::Font) : fenro::kLargestFontFile + 1;
  uint64_t fileSize = 0;
  if (!read(largest, bytes, fileSize, error)) {
    throw Failure(kBadInput, error);
  }
  if (format == FontFormat::Kdf) {
    fenro::KdfFont kdf = fenro::ReadKdf(bytes);
    LoadedFont loaded;
    loaded.font = kdf.font;
    loaded.page = options.codePage;
    if (fileSize != sizeof(fenro::Font)) loaded.note = KdfSizeNote(fileSize, kdf.missing);
    return loaded;
  }
  if (bytes.size() > fenro::kLargestFontFile) {
    throw Failure(kBadInput,
                  fenro::QuoteInput(options.input) + ": larger than " + fenro::FontFileCapText());
  }
  if (IsGzip(bytes)) bytes = Needed(libraries.gunzip, "unpack gzip")(bytes);
  fenro::SourceFont source;
  if (ReadByFreeType(format)) {
    source = Needed(libraries.readWithFreeType, "read fonts through FreeType")(bytes, options.size,
                                                                               options.codePage);
  }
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
  ReadingPage reading = PageToReadIn(options, source.unicode, source.charset);
  return Placed(options, std::move(source), std::move(reading), nullptr, 0);
}

std::vector<uint8_t> AsBytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> Store(const ConvertOptions& options, FontFormat format,
                           const fenro::Font& font, fenro::CellSize cell,
                           const ConversionLibraries& libraries,
                           std::optional<fenro::GreyImage>& specimen) {
  const fenro::CodePage* table = options.codePage.unicode ? &options.codePage : nullptr;
  switch (format) {
    case FontFormat::Kdf:
      return fenro::WriteKdf(font);
    case FontFormat::Psf:
      return fenro::WritePsf2(font, table, cell);
    case FontFormat::Psfu:
      return fenro::WritePsf2(font, &options.codePage, cell);
    case FontFormat::PsfGz:
      return Needed(libraries.gzip, "pack gzip")(fenro::WritePsf2(font, table, cell));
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
      specimen = fenro::DrawSpecimen(font, options.scale);
      if (!libraries.encodePng) return {};
      std::vector<uint8_t> png = libraries.encodePng(*specimen);
      if (png.empty()) throw Failure(kCannotWrite, "libpng cannot encode the specimen");
      specimen.reset();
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

// A .hex, TrueType or OpenType font names each glyph by its character alone: the glyphs of codes
// that have no character of their own under the code page are not in it, and the line says
// which.
std::optional<std::string> LeftOut(const ConvertOptions& options, const fenro::Font& font) {
  const std::vector<uint8_t> codes = CodesLeftOut(font, options.codePage);
  if (codes.empty()) return std::nullopt;
  return options.output + ": " + std::to_string(codes.size()) + " glyphs left out, at codes " +
         options.codePage.name + " gives no character of their own: " + CodesText(codes);
}

// Glyphs of the source that no code took: a font of more glyphs than 256, or of characters the
// code page lacks.
std::optional<std::string> Unplaced(const ConvertOptions& options, const LoadedFont& loaded) {
  if (loaded.unplaced == 0) return std::nullopt;
  const std::string page =
      loaded.page.unicode ? loaded.page.name : "from 0 to 255 (--codepage none)";
  return fenro::QuoteInput(options.input) + ": " +
         Thousands(static_cast<std::size_t>(loaded.unplaced)) + " of its " +
         Thousands(loaded.glyphs) + " glyphs fall on no code of " + page + " and are left out";
}

}  // namespace

Conversion ConvertFont(const ConvertOptions& options, const ReadSource& read,
                       const ConversionLibraries& libraries, const OpenSourceLines& lines) {
  Conversion done;
  try {
    const FontFormat from = ChosenFormat(options.from, options.input, "--from");
    const FontFormat to = ChosenFormat(options.to, options.output, "--to");
    if (from == FontFormat::Png) {
      throw Failure(kBadInput, "a PNG specimen cannot be read back; convert from the font");
    }
    if (!RowOf(to).written) {
      throw Failure(kBadInput, std::string("fenro reads ") + FontFormatName(to) +
                                   " fonts but does not write them; write bdf (bdftopcf makes a "
                                   "PCF of it)");
    }
    if (!fenro::IsBdfFamilyName(options.family)) {
      throw Failure(kBadInput, "option --family takes printable ASCII without - ? * , or \"");
    }
    LoadedFont loaded;
    try {
      loaded = Load(options, from, read, libraries, lines);
    } catch (const std::runtime_error& error) {  // FormatError, SizeError
      throw Failure(kBadInput, fenro::QuoteInput(options.input) + ": " + error.what());
    } catch (const std::bad_alloc&) {  // the caps leave room enough; this is a last resort
      throw Failure(kBadInput, fenro::QuoteInput(options.input) + ": not enough memory to read it");
    }
    // The output is written in the code page the font was read in.
    ConvertOptions writing = options;
    writing.codePage = loaded.page;
    const CutToCell cut = CutToTheCell(writing, loaded);
    done.bytes = Store(writing, to, loaded.font, cut.cell, libraries, done.specimen);
    std::vector<std::string>& notes = done.notes;
    if (!loaded.note.empty()) notes.push_back(options.input + ": " + loaded.note);
    if (!loaded.pageNote.empty()) {
      notes.push_back(fenro::QuoteInput(options.input) + ": " + loaded.pageNote);
    }
    if (std::optional<std::string> line = Unplaced(options, loaded)) notes.push_back(*line);
    if (to == FontFormat::Hex || to == FontFormat::Ttf || to == FontFormat::Otb) {
      if (std::optional<std::string> line = LeftOut(writing, loaded.font)) notes.push_back(*line);
    }
    if ((to == FontFormat::Ttf || to == FontFormat::Otb) &&
        options.family.size() > fenro::kLongestSfntFamily) {
      notes.push_back(options.output + ": the family name is cut to its first " +
                      std::to_string(fenro::kLongestSfntFamily) +
                      " characters, all the name table holds");
    }
    if (loaded.missing > 0) {
      notes.push_back(fenro::QuoteInput(options.input) + ": " + std::to_string(loaded.missing) +
                      " of 256 codes have no glyph and are left blank");
    }
    if (loaded.cropped > 0) {
      notes.push_back(fenro::QuoteInput(options.input) + ": " + std::to_string(loaded.cropped) +
                      " glyphs were cropped to the 24 x 16 cell");
    }
    if (cut.cropped > 0) {
      notes.push_back(fenro::QuoteInput(options.input) + ": " + std::to_string(cut.cropped) +
                      " glyphs were cropped to the " + fenro::CellSizeText(cut.cell) + " cell");
    }
  } catch (const Failure& failure) {
    done.status = failure.status;
    done.error = failure.message;
    done.bytes.clear();
    done.specimen.reset();
  }
  return done;
}

}  // namespace host
