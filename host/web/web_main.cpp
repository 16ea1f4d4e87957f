// The functions the page calls: a run of the program on drive C: (the page's folder /c) in a code
// page, and the text screen's font in that page. The conversions are a module of their own
// (conversions_main.cpp).
#include <emscripten.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "font/code_page.h"
#include "font/input_limits.h"
#include "font/quote_input.h"
#include "host/run_program.h"
#include "host/web/text_screen_font.h"
#include "host/web/web_front_end.h"
#include "host/web/web_host_folder.h"
#include "pc/host_dos_drive.h"
#include "pc/machine.h"

namespace {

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

}  // namespace

extern "C" {

// The code page of that name, as the page's screen and keys take it (--codepage): CP437 and
// "none" are built in; any other page comes with its 256 characters (0xFFFFFFFF: none), which the
// page takes from the conversions module, whose tables they are. The page keeps it.
EMSCRIPTEN_KEEPALIVE const fenro::CodePage* fenro_code_page(const char* name,
                                                            const uint32_t* characters, int oem) {
  static fenro::CodePage page;
  if (characters == nullptr) {
    page = std::string(name) == "none" ? fenro::NoCodePage() : fenro::Cp437Page();
  } else {
    page = fenro::CodePage{name, {}, oem != 0, true};
    for (std::size_t code = 0; code < 256; ++code) page.characters[code] = characters[code];
  }
  return &page;
}

// Runs the program to its end, its screen and keys in the code page (fenro_code_page); returns
// its exit code. Arguments are split at blanks.
EMSCRIPTEN_KEEPALIVE int fenro_run(const char* adapter, const char* args,
                                   const fenro::CodePage* page) {
  std::vector<std::string> arguments;
  for (const char* at = args; *at != '\0';) {
    while (*at == ' ') ++at;
    const char* end = at;
    while (*end != '\0' && *end != ' ') ++end;
    if (end != at) arguments.emplace_back(at, end);
    at = end;
  }
  pc::Machine machine(pc::Machine::Options{ChosenAdapter(adapter, arguments), arguments, {}});
  machine.SetDrive(std::make_unique<pc::HostDosDrive>(
      std::make_unique<host::WebHostFolder>(host::kWebDriveRoot)));
  host::WebFrontEnd front(*page);
  return host::RunProgram(machine, front);
}

// The text screen's glyphs in the code page (host::TextScreenGlyphs).
EMSCRIPTEN_KEEPALIVE const uint8_t* fenro_font(const fenro::CodePage* page) {
  static host::TextScreenGlyphs font;
  font = host::TextScreenFont(*page);
  return font.data();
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

}  // extern "C"
