// The code pages the page carries, made at build time of iconv's (make_code_page_tables.cpp):
// each distinct page once, under the name the page offers it by, and every name of iconv's.
#pragma once

#include <cstdint>

namespace host {

struct BuiltInCodePage {
  const char* name;
  bool oem;
  uint16_t characters[256];  // 0xFFFF: no character (none of iconv's one-byte pages has one beyond)
};
struct BuiltInCodePageName {
  const char* name;  // upper-case, sorted
  int page;          // into kBuiltInCodePages; -1 for a set of more than one byte a character
};

extern const BuiltInCodePage kBuiltInCodePages[];
extern const int kBuiltInCodePageCount;
extern const BuiltInCodePageName kBuiltInCodePageNames[];
extern const int kBuiltInCodePageNameCount;

}  // namespace host
