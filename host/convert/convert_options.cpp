/*
 * Takes one conversion option at a time into a ConvertOptions. The caller supplies two callbacks,
 * one fetching the option's value and one for an option that has none; a false result stops the
 * parse, with the error text set here for a bad size or scale.
 */
#include "host/convert/convert_options.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

#include "host/codepage/code_page_by_name.h"

#include "font/quote_input.h"

namespace host {
namespace {

// "8x16": a width of 1 to 24 dots and a height of 1 to 16, in digits.
std::optional<fenro::CellSize> ParseCellSize(const std::string& text) {
  const std::size_t x = text.find_first_of("xX");
  // Gives 0 for anything but one or two digits, which the range check below refuses since both
  // ranges start at 1. The length limit also keeps std::stoi from overflowing. In "8x16" x is 1,
  // so the parts are "8" and "16".
  auto number = [&](std::size_t from, std::size_t to) {
    const std::string digits = text.substr(from, to - from);
    const bool ok = !digits.empty() && digits.size() <= 2 &&
                    std::all_of(digits.begin(), digits.end(), [](char ch) {
                      return std::isdigit(static_cast<unsigned char>(ch)) != 0;
                    });
    return ok ? std::stoi(digits) : 0;
  };
  if (x == std::string::npos) return std::nullopt;
  const int width = number(0, x);
  const int height = number(x + 1, text.size());
  if (width < 1 || width > fenro::kGlyphColumns || height < 1 || height > fenro::kGlyphRows) {
    return std::nullopt;
  }
  return fenro::CellSize{width, height};
}

}  // namespace

bool ParseConvertOption(const std::string& name, const std::function<bool(std::string&)>& takeValue,
                        const std::function<bool()>& noValue, ConvertOptions& convert,
                        std::string& error) {
  // Recorded before the value is taken, so the name is kept even when the value turns out bad.
  // Later options do not replace it.
  if (convert.firstOtherOption.empty() && name != "--codepage") convert.firstOtherOption = name;
  if (name == "--crop") {
    convert.crop = true;
    return noValue();
  }
  std::string text;
  if (!takeValue(text)) return false;
  if (name == "--from") {
    convert.from = text;
  } else if (name == "--to") {
    convert.to = text;
  } else if (name == "--family") {
    convert.family = text;
  } else if (name == "--size") {
    convert.size = ParseCellSize(text);
    if (!convert.size) {
      error =
          "option --size takes WIDTHxHEIGHT, 1-24 x 1-16 dots, such as 8x16, not '" + text + "'";
      return false;
    }
  } else if (name == "--codepage") {
    // The lookup gets the caller's error string, so its failure needs no message here.
    std::optional<fenro::CodePage> page = CodePageByName(text, error);
    if (!page) return false;
    convert.codePage = std::move(*page);
    convert.codePageGiven = true;
  } else {
    // Reached by every name not matched above, so the caller must pass only conversion options;
    // any other would be read as --scale.
    const bool digits = text.size() <= 2 && std::all_of(text.begin(), text.end(), [](char ch) {
                          return std::isdigit(static_cast<unsigned char>(ch)) != 0;
                        });
    const int scale = digits ? std::stoi(text) : 0;
    if (scale < 1 || scale > fenro::kSpecimenLargestScale) {
      error = "option --scale takes a whole number from 1 to " +
              std::to_string(fenro::kSpecimenLargestScale) + ", not '" + fenro::QuoteInput(text) +
              "'";
      return false;
    }
    convert.scale = scale;
  }
  return true;
}

}  // namespace host
