// Where CodePageByName finds the pages other than CP437 and none: on the host, iconv, one byte
// at a time (iconv_code_pages.cpp); in the page, which has no iconv, the tables made of those at
// build time (make_code_page_tables.cpp).
#pragma once

#include <string>

#include "font/code_page.h"

namespace host {

enum class CodePageLookup { Found, Unknown, Multibyte };

// name is plain (letters, digits, - _ . :) and upper-case; Found fills page's characters and oem.
CodePageLookup LookUpCodePage(const std::string& name, fenro::CodePage& page);

}  // namespace host
