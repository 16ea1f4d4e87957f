// The functions the page calls: a run of the program on drive C: (the page's folder /c), and the
// font conversions, whose result stays here until the next one.
#include <emscripten.h>

#include <cctype>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/codepage/built_in_code_pages.h"
#include "host/convert/font_format.h"
#include "host/run_program.h"
#include "host/web/web_convert.h"
#include "host/web/web_front_end.h"
#include "host/web/web_host_folder.h"
#include "pc/host_dos_drive.h"
#include "pc/machine.h"

namespace {

constexpr const char* kDriveRoot = "/c";

// The adapter the page's address names, or Hercules when an argument asks for it (/H), as the
// fenro command chooses.
pc::Adapter ChosenAdapter(const std::string& named, const std::vector<std::string>& arguments) {
  if (named == "mono") return pc::Adapter::Mono;
  if (named == "hercules") return pc::Adapter::Hercules;
  if (named == "colour" || named == "color") return pc::Adapter::Colour;
  for (std::string argument : arguments) {
    for (char& c : argument) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (argument.find("/H") != std::string::npos) return pc::Adapter::Hercules;
  }
  return pc::Adapter::Colour;
}

struct Result {
  std::vector<uint8_t> bytes;
  std::string message;
  int width = 0;
  int height = 0;
};
Result result;

}  // namespace

extern "C" {

// Runs the program to its end; returns its exit code. Arguments are split at blanks.
EMSCRIPTEN_KEEPALIVE int fenro_run(const char* adapter, const char* args) {
  std::vector<std::string> arguments;
  for (const char* at = args; *at != '\0';) {
    while (*at == ' ') ++at;
    const char* end = at;
    while (*end != '\0' && *end != ' ') ++end;
    if (end != at) arguments.emplace_back(at, end);
    at = end;
  }
  pc::Machine machine(pc::Machine::Options{ChosenAdapter(adapter, arguments), arguments, {}});
  machine.SetDrive(
      std::make_unique<pc::HostDosDrive>(std::make_unique<host::WebHostFolder>(kDriveRoot)));
  host::WebFrontEnd front;
  return host::RunProgram(machine, front);
}

// Converts size bytes at data, the font named source, into the format target's name ends in
// (as `fenro --convert SOURCE TARGET` does), with the command line's conversion options one a
// line: "--codepage\nKOI8-R\n--size\n8x16". 0 when it worked; the bytes (for PNG, the specimen's
// grey pixels and its size), the notes (one a line) or the error are read with the functions
// below.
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

// The formats, one row each, as JSON (host/convert/font_format.h).
EMSCRIPTEN_KEEPALIVE const char* fenro_formats() {
  static const std::string json = host::FontFormatRowsJson();
  return json.c_str();
}

// The code pages the page offers, by the names --codepage takes, as a JSON array: CP437 first.
EMSCRIPTEN_KEEPALIVE const char* fenro_code_pages() {
  static const std::string json = host::BuiltInCodePageNamesJson();
  return json.c_str();
}

// The text screen's glyphs: 16 rows of 8 dots for each code, high bit leftmost.
extern const uint8_t fenro_text_font[256 * 16];
EMSCRIPTEN_KEEPALIVE const uint8_t* fenro_font() {
  return fenro_text_font;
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
