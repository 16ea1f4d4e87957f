// What `fenro --convert IN OUT` is asked to do, as the host options give it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "font/cell_size.h"
#include "font/code_page.h"
#include "font/specimen.h"

namespace host {

struct ConvertOptions {
  bool requested = false;  // --convert IN OUT
  std::string input;
  std::string output;
  std::string from;  // --from FORMAT, else from the input's name
  std::string to;    // --to FORMAT, else from the output's name
  // --codepage NAME: also the text screen's code page when the editor runs.
  fenro::CodePage codePage = fenro::Cp437Page();
  // Whether --codepage named the page: else a font that declares a charset of its own codes is
  // read in that charset's page.
  bool codePageGiven = false;
  bool crop = false;                         // --crop
  std::optional<fenro::CellSize> size;       // --size WxH, else the source's
  std::string family = "Fenro";              // --family NAME
  int scale = fenro::kSpecimenDefaultScale;  // --scale N
  // The options above other than --convert and --codepage that were given, for the message when
  // --convert is not.
  std::string firstOtherOption;
};

inline bool IsConvertOption(const std::string& name) {
  return name == "--from" || name == "--to" || name == "--codepage" || name == "--crop" ||
         name == "--family" || name == "--scale" || name == "--size";
}

// One of the options above other than --convert, parsed with the host options: takeValue gets
// its value (false with the error set when there is none), noValue checks it has none. The value
// checks that need no file happen here.
bool ParseConvertOption(const std::string& name, const std::function<bool(std::string&)>& takeValue,
                        const std::function<bool()>& noValue, ConvertOptions& convert,
                        std::string& error);

}  // namespace host
