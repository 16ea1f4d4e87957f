// The functions the page calls: a run of the program on drive C: (the page's folder /c), and the
// font conversions, whose result stays here until the next one.
#include <emscripten.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "font/input_limits.h"
#include "font/quote_input.h"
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

// Converts size bytes at data from one format to another: psf, bdf or hex to kdf, or kdf to psf,
// bdf, hex or png (the specimen's grey pixels). 0 when it worked; the bytes, the notes or the
// error, and a specimen's size are read with the functions below.
EMSCRIPTEN_KEEPALIVE int fenro_convert(const uint8_t* data, int size, const char* from,
                                       const char* to) {
  const std::vector<uint8_t> input(data, data + size);
  const std::string source = from;
  const std::string target = to;
  result = Result{};
  if (target == "kdf") {
    std::string error;
    std::string notes;
    result.bytes = host::WebFontToKdf(input, source, error, notes);
    result.message = result.bytes.empty() ? error : notes;
  } else if (source != "kdf") {
    result.message = "a font is converted to kdf, or from kdf";
  } else if (target == "png") {
    fenro::GreyImage image = host::WebKdfSpecimen(input);
    result.bytes = std::move(image.pixels);
    result.width = image.width;
    result.height = image.height;
  } else {
    result.bytes = host::WebKdfToFont(input, target, result.message);
  }
  return result.bytes.empty() ? 1 : 0;
}

// The text screen's glyphs: 16 rows of 8 dots for each code, high bit leftmost.
extern const uint8_t fenro_text_font[256 * 16];
EMSCRIPTEN_KEEPALIVE const uint8_t* fenro_font() {
  return fenro_text_font;
}

// The native readers' cap on a font file's bytes, and its words, for the page to apply before
// it reads a file whole; a name as the native messages quote it.
EMSCRIPTEN_KEEPALIVE int fenro_font_file_cap() {
  return static_cast<int>(fenro::kLargestFontFile);
}
EMSCRIPTEN_KEEPALIVE const char* fenro_font_file_cap_text() {
  static const std::string text = fenro::FontFileCapText();
  return text.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* fenro_quote(const char* name) {
  static std::string quoted;
  quoted = fenro::QuoteInput(name);
  return quoted.c_str();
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
