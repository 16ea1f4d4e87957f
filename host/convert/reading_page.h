// The code page a font is read in, which its output is written in too.
#pragma once

#include <optional>
#include <string>

#include "font/code_page.h"
#include "host/convert/convert_options.h"

namespace host {

struct ReadingPage {
  fenro::CodePage page;
  std::optional<fenro::CodePage> charset;  // the page of the font's own codes, when one is known
  std::string note;                        // the line naming the page, when the charset chose it

  // Whether the font's codes are read as the characters its charset gives them.
  bool NamesThroughCharset() const { return charset && page.unicode; }
};

// --codepage when given, else the page of the charset a font of its own codes declares (with the
// line that names it), else the default. unicode and charset are the font's (SourceFont's).
ReadingPage PageToReadIn(const ConvertOptions& options, bool unicode, const std::string& charset);

}  // namespace host
