/*
 * Runs a conversion on real files: it hands the input to ConvertFont through two callbacks, writes
 * the resulting bytes, and only then reports the notes on stderr. A failure at either step prints
 * one error line and becomes the exit status.
 */
#include "host/convert/convert.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "font/quote_input.h"
#include "font/source_font.h"
#include "host/convert/conversion.h"
#include "host/convert/file_lines.h"
#include "host/convert/freetype_font.h"
#include "host/convert/gzip.h"
#include "host/convert/input_file.h"
#include "host/convert/output_file.h"
#include "host/convert/png_file.h"

namespace host {
namespace {

// Every piece of input in a message is quoted already; the whole line is quoted once more so
// that nothing from elsewhere can reach the terminal as a control sequence either.
void Note(const std::string& message) {
  std::fprintf(stderr, "fenro: %s\n",
               fenro::QuoteInput(message, fenro::kLongestMessageLine).c_str());
}

}  // namespace

const ConversionLibraries& HostConversionLibraries() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static const ConversionLibraries libraries{Gunzip, Gzip, EncodeGreyPng, ReadWithFreeType};
  return libraries;
}

int RunConvert(const ConvertOptions& options) {
  const ReadSource read = [&](std::size_t largest, std::vector<uint8_t>& bytes, uint64_t& size,
                              std::string& error) {
    return ReadFileStart(options.input, largest, bytes, size, error);
  };
  // For a BDF or .hex ConvertFont tries this first, and falls back to the whole read above when
  // streaming gives up, as it does on gzip.
  const OpenSourceLines lines = [&](std::size_t largest, const std::string& tooLarge,
                                    std::string& error) -> std::unique_ptr<SourceLines> {
    return FileLines::Open(options.input, largest, tooLarge, error);
  };
  const Conversion done = ConvertFont(options, read, HostConversionLibraries(), lines);
  // Returning before the write means a failed conversion never touches the output path.
  if (done.status != 0) {
    Note(done.error);
    return done.status;
  }
  std::string error, notice;
  if (!WriteFileReplacing(options.output, done.bytes, error, notice)) {
    Note(error);
    return kConvertCannotWrite;
  }
  if (!notice.empty()) Note(notice);
  for (const std::string& note : done.notes) Note(note);
  return 0;
}

}  // namespace host
