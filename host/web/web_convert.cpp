/*
 * Runs a conversion on bytes already in memory. The newline-separated options are split and parsed
 * in order into a ConvertOptions, the first bad one ending the call with a refusal, and the bytes
 * are then offered to ConvertFont through a reader callback.
 */
#include "host/web/web_convert.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "host/convert/convert_options.h"
#include "host/convert/freetype_font.h"

namespace host {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    // With no further newline, find gives npos, which min turns into the text's end. "a\n\nb"
    // yields "a", "" and "b", while a trailing newline adds no empty line.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

Conversion Refused(const std::string& error) {
  Conversion refused;
  refused.status = kConvertBadInput;
  refused.error = error;
  return refused;
}

}  // namespace

Conversion WebConvert(const std::vector<uint8_t>& bytes, const std::string& sourceName,
                      const std::string& targetName, const std::string& options) {
  ConvertOptions convert;
  convert.input = sourceName;
  convert.output = targetName;
  const std::vector<std::string> words = Lines(options);
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& name = words[i];
    std::string error;
    if (!IsConvertOption(name)) return Refused("unknown option '" + name + "'");
    // Advancing i here makes the loop step over the value, which would otherwise be taken for an
    // option name.
    const auto takeValue = [&](std::string& value) {
      if (i + 1 >= words.size()) {
        error = "option " + name + " needs a value";
        return false;
      }
      value = words[++i];
      return true;
    };
    const auto noValue = [] { return true; };
    if (!ParseConvertOption(name, takeValue, noValue, convert, error)) return Refused(error);
  }
  const ReadSource read = [&](std::size_t largest, std::vector<uint8_t>& start, uint64_t& size,
                              std::string&) {
    // Copies at most largest bytes, but size still reports the full length.
    start.assign(bytes.begin(),
                 bytes.begin() + static_cast<std::ptrdiff_t>(std::min(largest, bytes.size())));
    size = bytes.size();
    return true;
  };
  // No gzip and no PNG encoder here: the page has its browser's.
  ConversionLibraries libraries;
  libraries.readWithFreeType = ReadWithFreeType;
  return ConvertFont(convert, read, libraries);
}

}  // namespace host
