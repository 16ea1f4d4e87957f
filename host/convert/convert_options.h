// What `fenro --convert IN OUT` is asked to do, as the host options give it.
#pragma once

#include <string>

#include "font/code_page.h"
#include "font/specimen.h"

namespace host {

struct ConvertOptions {
  bool requested = false;  // --convert IN OUT
  std::string input;
  std::string output;
  std::string from;                                   // --from FORMAT, else from the input's name
  std::string to;                                     // --to FORMAT, else from the output's name
  fenro::CodePage codePage = fenro::CodePage::Cp437;  // --codepage cp437|none
  bool crop = false;                                  // --crop
  std::string family = "Fenro";                       // --family NAME
  int scale = fenro::kSpecimenDefaultScale;           // --scale N
  // The options above other than --convert that were given, for the message when --convert is not.
  std::string firstOtherOption;
};

}  // namespace host
