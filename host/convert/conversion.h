// The font conversion of `fenro --convert` and of the page: a font's bytes and the options in;
// the converted bytes, the notes on how it went, or the one line that says why it failed, out.
// The callers bring the files (or the page's buttons) and the host's libraries for gzip, PNG and
// FreeType, which the page has or lacks apart from the conversion itself.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "font/cell_size.h"
#include "font/source_font.h"
#include "font/specimen.h"
#include "host/convert/convert_options.h"
#include "host/convert/font_format.h"
#include "host/convert/source_lines.h"

namespace host {

// The host's libraries, each empty where the host has none: its format is then refused.
struct ConversionLibraries {
  // Unpacks every member of a gzip file; throws fenro::FormatError.
  std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)> gunzip;
  std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)> gzip;
  // The PNG of a grey image; empty when the encoder fails.
  std::function<std::vector<uint8_t>(const fenro::GreyImage&)> encodePng;
  // PCF, FNT/FON, OTB and TTF (font/source_font.h), drawing only the glyphs the code page's
  // codes want; throws fenro::FormatError.
  std::function<fenro::SourceFont(const std::vector<uint8_t>&, std::optional<fenro::CellSize>,
                                  const fenro::CodePage&)>
      readWithFreeType;
};

// Reads the source: its first bytes, at most largest of them, and its whole size; false with
// error set when it cannot be read.
using ReadSource = std::function<bool(std::size_t largest, std::vector<uint8_t>& bytes,
                                      uint64_t& size, std::string& error)>;

constexpr int kConvertBadInput = 2;
constexpr int kConvertCannotWrite = 1;

struct Conversion {
  // 0 done, else kConvertBadInput or kConvertCannotWrite with error set.
  int status = 0;
  std::string error;
  std::vector<uint8_t> bytes;
  // A PNG's specimen, for a host that encodes it itself (bytes then stay empty).
  std::optional<fenro::GreyImage> specimen;
  // Each one line, in the order they are told, after the output is written.
  std::vector<std::string> notes;
};

// options.input and options.output name the source and the target, for their formats (unless
// --from and --to give them) and for the messages. A BDF or .hex is read as it streams when the
// host gives lines, holding only the glyphs it can place: the outcome is the same.
Conversion ConvertFont(const ConvertOptions& options, const ReadSource& read,
                       const ConversionLibraries& libraries,
                       const OpenSourceLines& lines = nullptr);

}  // namespace host
