#include "host/convert/convert.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "font/bdf.h"
#include "font/hex.h"
#include "font/kdf.h"
#include "font/psf.h"
#include "font/source_font.h"
#include "font/specimen.h"
#include "host/convert/font_format.h"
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
      throw Failure(kBadInput, std::string("option ") + option +
                                   " takes kdf, psf, psfu, psf.gz, bdf, hex or png, not '" + named +
                                   "'");
    }
    return *format;
  }
  std::optional<FontFormat> format = FontFormatOfPath(path);
  if (!format) {
    throw Failure(kBadInput, "cannot tell the format of " + path + " from its name; give " +
                                 option + " FORMAT");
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
};

LoadedFont Load(const ConvertOptions& options, FontFormat format) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadWholeFile(options.input, bytes, error)) throw Failure(kBadInput, error);
  if (format == FontFormat::Kdf) {
    fenro::KdfFont kdf = fenro::ReadKdf(bytes);
    return {kdf.font, kdf.missing, 0};
  }
  if (IsGzip(bytes)) bytes = Gunzip(bytes);
  fenro::SourceFont source;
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
      break;
  }
  fenro::PlacedFont placed = fenro::PlaceOnCells(source, options.codePage, options.crop);
  return {placed.font, placed.missing, placed.cropped};
}

std::vector<uint8_t> AsBytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> Store(const ConvertOptions& options, FontFormat format,
                           const fenro::Font& font) {
  const bool mapped = options.codePage != fenro::CodePage::None;
  switch (format) {
    case FontFormat::Kdf:
      return fenro::WriteKdf(font);
    case FontFormat::Psf:
      return fenro::WritePsf2(font, mapped ? std::optional(options.codePage) : std::nullopt);
    case FontFormat::Psfu:
      return fenro::WritePsf2(font, options.codePage);
    case FontFormat::PsfGz:
      return Gzip(fenro::WritePsf2(font, mapped ? std::optional(options.codePage) : std::nullopt));
    case FontFormat::Bdf:
      return AsBytes(fenro::WriteBdf(font, options.codePage, options.family));
    case FontFormat::Hex:
      return AsBytes(fenro::WriteHex(font, options.codePage));
    case FontFormat::Png: {
      std::vector<uint8_t> png = EncodeGreyPng(fenro::DrawSpecimen(font, options.scale));
      if (png.empty()) throw Failure(kCannotWrite, "libpng cannot encode the specimen");
      return png;
    }
  }
  return {};
}

void Note(const std::string& message) {
  std::fprintf(stderr, "fenro: %s\n", message.c_str());
}

}  // namespace

int RunConvert(const ConvertOptions& options) {
  try {
    const FontFormat from = ChosenFormat(options.from, options.input, "--from");
    const FontFormat to = ChosenFormat(options.to, options.output, "--to");
    if (from == FontFormat::Png) {
      throw Failure(kBadInput, "a PNG specimen cannot be read back; convert from the font");
    }
    if (!fenro::IsBdfFamilyName(options.family)) {
      throw Failure(kBadInput, "option --family takes printable ASCII without - ? * , or \"");
    }
    LoadedFont loaded;
    try {
      loaded = Load(options, from);
    } catch (const std::runtime_error& error) {  // FormatError, SizeError
      throw Failure(kBadInput, options.input + ": " + error.what());
    }
    const std::vector<uint8_t> bytes = Store(options, to, loaded.font);
    std::string error, notice;
    if (!WriteFileReplacing(options.output, bytes, error, notice))
      throw Failure(kCannotWrite, error);
    if (!notice.empty()) Note(notice);
    if (loaded.missing > 0) {
      Note(options.input + ": " + std::to_string(loaded.missing) +
           " of 256 codes have no glyph and are left blank");
    }
    if (loaded.cropped > 0) {
      Note(options.input + ": " + std::to_string(loaded.cropped) +
           " glyphs were cropped to the 24 x 16 cell");
    }
    return 0;
  } catch (const Failure& failure) {
    Note(failure.message);
    return failure.status;
  }
}

}  // namespace host
