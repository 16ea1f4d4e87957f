// The functions of the page's conversions module: a conversion, whose result stays here until
// the next one. The formats and code pages it takes reach the page as scripts made at build time
// (page_constants.cpp, make_code_page_tables).
#include <emscripten.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/codepage/code_page_by_name.h"
#include "host/web/web_convert.h"

namespace {

struct Result {
  std::vector<uint8_t> bytes;
  std::string message;
  int width = 0;
  int height = 0;
};
Result result;

}  // namespace

extern "C" {

// Converts size bytes at data, the font named source, into the format target's name ends in
// (as `fenro --convert SOURCE TARGET` does), with the command line's conversion options one a
// line: "--codepage\nKOI8-R\n--size\n8x16". 0 when it worked, else the exit status the command
// gives; the bytes (for PNG, the specimen's grey pixels and its size), the notes (one a line)
// or the error are read with the functions below.
EMSCRIPTEN_KEEPALIVE int fenro_convert(const uint8_t* data, int size, const char* source,
                                       const char* target, const char* options) {
  host::Conversion done =
      host::WebConvert(std::vector<uint8_t>(data, data + size), source, target, options);
  result = Result{};
  if (done.status != 0) {
    result.message = done.error;
    return done.status;
  }
  for (const std::string& note : done.notes) result.message += note + "\n";
  if (done.specimen) {
    result.bytes = std::move(done.specimen->pixels);
    result.width = done.specimen->width;
    result.height = done.specimen->height;
  } else {
    result.bytes = std::move(done.bytes);
  }
  return 0;
}

// The 256 characters of the code page of that name, in any spelling --codepage takes
// (0xFFFFFFFF: no character), then 1 for a DOS page, for the editor's screen in the main module,
// which carries no tables of its own; null for a name that is no one-byte page.
EMSCRIPTEN_KEEPALIVE const uint32_t* fenro_code_page_table(const char* name) {
  static uint32_t table[257];
  std::string error;
  const std::optional<fenro::CodePage> page = host::CodePageByName(name, error);
  if (!page || !page->unicode) return nullptr;
  for (std::size_t code = 0; code < 256; ++code) table[code] = page->characters[code];
  table[256] = page->oem ? 1 : 0;
  return table;
}

EMSCRIPTEN_KEEPALIVE const uint8_t* fenro_result_data() {
  return result.bytes.data();
}
EMSCRIPTEN_KEEPALIVE int fenro_result_size() {
  return static_cast<int>(result.bytes.size());
}
EMSCRIPTEN_KEEPALIVE const char* fenro_result_message() {
  return result.message.c_str();
}
EMSCRIPTEN_KEEPALIVE int fenro_result_width() {
  return result.width;
}
EMSCRIPTEN_KEEPALIVE int fenro_result_height() {
  return result.height;
}

}  // extern "C"
