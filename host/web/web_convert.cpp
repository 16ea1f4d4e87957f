#include "host/web/web_convert.h"

#include <cctype>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "font/bdf.h"
#include "font/hex.h"
#include "font/kdf.h"
#include "font/psf.h"
#include "font/source_font.h"

namespace host {
namespace {

constexpr std::string_view kFamily = "Fenro";

const fenro::CodePage& Page() {
  return fenro::Cp437Page();
}

// A BDF of ISO 8859-1 names its own codes, which are Unicode's first 256: the page has no iconv
// to look the charset up, so Latin-1's table is made here, its control codes without a
// character as iconv's page has them.
fenro::SourceFont NamedAsLatin1(fenro::SourceFont source) {
  std::string upper = source.charset;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (source.unicode || upper != "ISO8859-1") return source;
  fenro::CodePage latin1{"ISO-8859-1", {}, false, true};
  for (int code = 0; code < fenro::kFontGlyphs; ++code) {
    const bool control = code < 0x20 || (code >= 0x7F && code < 0xA0);
    latin1.characters[static_cast<std::size_t>(code)] =
        control ? fenro::CodePage::kNoCharacter : static_cast<char32_t>(code);
  }
  return fenro::NamedThrough(std::move(source), latin1);
}

std::string_view AsText(const std::vector<uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::vector<uint8_t> AsBytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace

std::vector<uint8_t> WebFontToKdf(const std::vector<uint8_t>& bytes, const std::string& format,
                                  std::string& error, std::string& notes) {
  try {
    fenro::SourceFont source;
    if (format == "psf") {
      source = fenro::ReadPsf(bytes);
    } else if (format == "bdf") {
      source = NamedAsLatin1(fenro::ReadBdf(AsText(bytes)));
    } else if (format == "hex") {
      source = fenro::ReadHex(AsText(bytes));
    } else {
      error = "cannot read the format '" + format + "'";
      return {};
    }
    const fenro::PlacedFont placed = fenro::PlaceOnCells(source, Page(), false);
    if (placed.missing + placed.uncharted == fenro::kFontGlyphs) {
      error = "none of its characters falls on a code of code page 437";
      return {};
    }
    notes.clear();
    if (placed.missing > 0) {
      notes += std::to_string(placed.missing) + " of 256 codes have no glyph and are left blank\n";
    }
    if (placed.cropped > 0) {
      notes += std::to_string(placed.cropped) + " glyphs were cropped to the 24 x 16 cell\n";
    }
    return fenro::WriteKdf(placed.font);
  } catch (const std::runtime_error& failure) {  // FormatError, SizeError
    error = failure.what();
    return {};
  }
}

std::vector<uint8_t> WebKdfToFont(const std::vector<uint8_t>& kdf, const std::string& format,
                                  std::string& error) {
  const fenro::Font font = fenro::ReadKdf(kdf).font;
  if (format == "psf") return fenro::WritePsf2(font, &Page());
  if (format == "bdf") return AsBytes(fenro::WriteBdf(font, Page(), kFamily));
  if (format == "hex") return AsBytes(fenro::WriteHex(font, Page()));
  error = "cannot write the format '" + format + "'";
  return {};
}

fenro::GreyImage WebKdfSpecimen(const std::vector<uint8_t>& kdf) {
  return fenro::DrawSpecimen(fenro::ReadKdf(kdf).font, fenro::kSpecimenDefaultScale);
}

}  // namespace host
