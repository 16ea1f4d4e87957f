// The page's CodePageByName: iconv's pages from the tables made at build time, by any of iconv's
// names for them.
#include <algorithm>
#include <cstring>

#include "host/codepage/built_in_code_pages.h"
#include "host/codepage/code_page_source.h"

namespace host {

// The binary search needs kBuiltInCodePageNames in strcmp order and name already in upper case, as
// CodePageByName passes it; page is left untouched unless the result is Found.
CodePageLookup LookUpCodePage(const std::string& name, fenro::CodePage& page) {
  const BuiltInCodePageName* begin = kBuiltInCodePageNames;
  const BuiltInCodePageName* end = begin + kBuiltInCodePageNameCount;
  const BuiltInCodePageName* found = std::lower_bound(
      begin, end, name, [](const BuiltInCodePageName& entry, const std::string& n) {
        return std::strcmp(entry.name, n.c_str()) < 0;
      });
  // lower_bound gives the first entry not less than name, which may be a different name or end.
  if (found == end || name != found->name) return CodePageLookup::Unknown;
  // Tested before the indexing below, since -1 is no index.
  if (found->page < 0) return CodePageLookup::Multibyte;
  const BuiltInCodePage& table = kBuiltInCodePages[found->page];
  page.oem = table.oem;
  for (std::size_t code = 0; code < 256; ++code) {
    page.characters[code] = table.characters[code] == 0xFFFF ? fenro::CodePage::kNoCharacter
                                                             : char32_t{table.characters[code]};
  }
  return CodePageLookup::Found;
}

}  // namespace host
