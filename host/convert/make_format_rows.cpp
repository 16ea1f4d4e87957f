// Writes the format table (font_format.cpp) as a script for the page, which makes its inputs and
// download buttons of it before its conversions are loaded.
//   make_format_rows OUT.js
#include <fstream>
#include <iostream>

#include "host/convert/font_format.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_format_rows OUT.js\n";
    return 2;
  }
  std::ofstream out(argv[1]);
  out << "// Made by make_format_rows from the format table: do not edit.\n"
      << "var FENRO_FORMATS = " << host::FontFormatRowsJson() << ";\n";
  return out ? 0 : 1;
}
