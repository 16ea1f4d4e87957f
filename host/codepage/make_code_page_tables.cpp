// Makes the code pages of the page, which has no iconv: every name `iconv --list` gives, looked
// up as the fenro command looks it up (iconv_code_pages.cpp), written as a C++ source of tables,
// one for each distinct page, and the names that lead to each.
// The names the page offers them by go in a script for the page as well.
//   make_code_page_tables OUT.cpp OUT.js
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/codepage/code_page_source.h"

namespace {

std::vector<std::string> IconvNames() {
  std::vector<std::string> names;
  const std::unique_ptr<FILE, int (*)(FILE*)> list(popen("iconv --list", "r"), pclose);
  if (!list) return names;
  char line[256];
  while (std::fgets(line, sizeof line, list.get())) {
    std::string name = line;
    while (!name.empty() && (name.back() == '\n' || name.back() == '/')) name.pop_back();
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

// The name the page offers a page by: the first of its names as `--codepage` is most often given
// (CP850 before IBM850 and 850, ISO-8859-2 before ISO8859-2), never one with a slash, which
// `--codepage` does not take (ISO_11548-1 for ISO/TR_11548-1).
int Preference(const std::string& name) {
  if (name.find('/') != std::string::npos) return 4;
  if (name.rfind("ISO-8859-", 0) == 0 || name.rfind("KOI8-", 0) == 0 || name == "US-ASCII") {
    return 0;
  }
  if (name.rfind("CP", 0) == 0 && name.size() > 2 && std::isdigit(name[2])) return 1;
  if (name.rfind("IBM", 0) == 0 && name.size() > 3 && std::isdigit(name[3])) return 2;
  return 3;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_code_page_tables OUT.cpp OUT.js\n";
    return 2;
  }
  const std::vector<std::string> names = IconvNames();
  if (names.empty()) {
    std::cerr << "make_code_page_tables: iconv --list gave no names\n";
    return 1;
  }
  constexpr uint32_t kNone = 0xFFFF;  // no page of iconv's has a character beyond U+FFDC
  std::vector<fenro::CodePage> tables;
  std::map<std::string, int> tableOf;  // -1: a character set of more than one byte a character
  std::vector<std::string> offered;
  for (const std::string& name : names) {
    fenro::CodePage page{name, {}, false, true};
    const host::CodePageLookup found = host::LookUpCodePage(name, page);
    if (found == host::CodePageLookup::Unknown) continue;
    for (char32_t ch : page.characters) {
      if (ch != fenro::CodePage::kNoCharacter && ch >= kNone) {
        std::cerr << "make_code_page_tables: " << name << " has a character beyond U+FFFF\n";
        return 1;
      }
    }
    if (found == host::CodePageLookup::Multibyte) {
      tableOf[name] = -1;
      continue;
    }
    int index = 0;
    while (index < static_cast<int>(tables.size()) &&
           (tables[index].characters != page.characters || tables[index].oem != page.oem)) {
      ++index;
    }
    if (index == static_cast<int>(tables.size())) {
      tables.push_back(page);
      offered.push_back(name);
    } else if (Preference(name) < Preference(offered[index])) {
      offered[index] = name;
    }
    tableOf[name] = index;
  }
  // CP437 first, as the command line's default; none last.
  std::string offeredJson = "[\"CP437\"";
  for (const std::string& name : offered) {
    if (name != "CP437") offeredJson += ",\"" + name + "\"";
  }
  offeredJson += ",\"none\"]";
  std::ofstream script(argv[2]);
  // The script as the page's other tables are written (host/web/page_constants.cpp).
  script
      << "// Made at build time by host/codepage/make_code_page_tables.cpp from the C library's\n"
         "// iconv: do not edit. The names the page offers the conversions' code pages by.\n"
      << "const FENRO_CODE_PAGES = " << offeredJson << ";\n";
  std::ofstream out(argv[1]);
  out << "// Made at build time by host/codepage/make_code_page_tables.cpp from the C library's\n"
         "// iconv: do not edit.\n"
         "#include \"host/codepage/built_in_code_pages.h\"\n\n"
         "namespace host {\n\n"
         "const BuiltInCodePage kBuiltInCodePages[] = {\n";
  for (std::size_t i = 0; i < tables.size(); ++i) {
    out << "    {\"" << offered[i] << "\", " << (tables[i].oem ? "true" : "false") << ", {";
    for (int code = 0; code < 256; ++code) {
      const char32_t ch = tables[i].characters[static_cast<std::size_t>(code)];
      out << (code == 0 ? "" : ",")
          << (ch == fenro::CodePage::kNoCharacter ? kNone : static_cast<uint32_t>(ch));
    }
    out << "}},\n";
  }
  out << "};\nconst int kBuiltInCodePageCount = " << tables.size() << ";\n\n"
      << "const BuiltInCodePageName kBuiltInCodePageNames[] = {\n";
  for (const auto& [name, index] : tableOf) out << "    {\"" << name << "\", " << index << "},\n";
  out << "};\nconst int kBuiltInCodePageNameCount = " << tableOf.size() << ";\n\n"
      << "}  // namespace host\n";
  return out && script ? 0 : 1;
}
