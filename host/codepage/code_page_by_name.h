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

// The one-byte code page of a font's own charset, as a font names it: an X font's
// CHARSET_REGISTRY-CHARSET_ENCODING ("KOI8-R", "ISO8859-5", "MICROSOFT-CP1251") or a code page's
// own name ("CP1251"). Nothing for a charset no one-byte page of iconv is (ISO10646-1,
// FontSpecific, JISX0208.1983-0 ...).
std::optional<fenro::CodePage> CodePageOfCharset(const std::string& charset);

}  // namespace host
