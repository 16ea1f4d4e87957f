// The page's font conversions: the conversion of `fenro --convert` (host/convert/conversion.h)
// on bytes the page holds, with the options as the command line takes them, and FreeType built
// for the page. The page unpacks gzip before and draws the PNG specimen itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/convert/conversion.h"

namespace host {

// sourceName and targetName give the formats by their endings, as IN and OUT do; options are
// the command line's conversion options and their values, one a line ("--codepage\nKOI8-R").
Conversion WebConvert(const std::vector<uint8_t>& bytes, const std::string& sourceName,
                      const std::string& targetName, const std::string& options);

}  // namespace host
