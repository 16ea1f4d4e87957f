#include "host/convert/convert_options.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

#include "host/codepage/code_page_by_name.h"

namespace host {

bool ParseConvertOption(const std::string& name, const std::function<bool(std::string&)>& takeValue,
                        const std::function<bool()>& noValue, ConvertOptions& convert,
                        std::string& error) {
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
  } else if (name == "--codepage") {
    std::optional<fenro::CodePage> page = CodePageByName(text, error);
    if (!page) return false;
    convert.codePage = std::move(*page);
  } else {
    const bool digits = text.size() <= 2 && std::all_of(text.begin(), text.end(), [](char ch) {
                          return std::isdigit(static_cast<unsigned char>(ch)) != 0;
                        });
    const int scale = digits ? std::stoi(text) : 0;
    if (scale < 1 || scale > fenro::kSpecimenLargestScale) {
      error = "option --scale takes a whole number from 1 to " +
              std::to_string(fenro::kSpecimenLargestScale) + ", not '" + text + "'";
      return false;
    }
    convert.scale = scale;
  }
  return true;
}

}  // namespace host
