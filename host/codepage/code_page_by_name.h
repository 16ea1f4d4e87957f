// Code pages by name: CP437 built in, "none", and every single-byte character set the C
// library's iconv knows (CP850, CP866, KOI8-R, ISO-8859-2, CP1251 ...), its table taken from
// iconv one byte at a time.
#pragma once

#include <optional>
#include <string>

#include "font/code_page.h"

namespace host {

// The page of that name, in any case and in iconv's spellings (cp866, IBM866, koi8-r). Nothing,
// with error set to one line, for a name iconv does not know or a character set that is not one
// byte a character (UTF-8, UTF-16, Shift_JIS ...).
std::optional<fenro::CodePage> CodePageByName(const std::string& name, std::string& error);

}  // namespace host
