// Writes the page's constants.js: the numbers and tables the page's script shares with the
// program, taken from their C++ definitions so that the two cannot drift apart. It runs at build
// time (under node, as the web build's programs do) and the script is joined in before the
// page's own. (The code pages the conversions offer come from the host's iconv instead, by
// make_code_page_tables, which the host's compiler builds: the page has no iconv.)
//   page_constants OUT.js
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "host/convert/font_format.h"
#include "host/web/text_screen_font.h"
#include "host/web/web_front_end.h"
#include "host/web/web_host_folder.h"
#include "pc/cga_colours.h"
#include "pc/cursor_shape.h"
#include "pc/host_folder.h"
#include "pc/machine.h"
#include "pc/scan_codes.h"

namespace {

using Fields = std::vector<std::pair<const char*, std::string>>;

std::string Object(const Fields& fields) {
  std::string text = "{";
  for (const auto& [name, value] : fields) {
    text += text.size() > 1 ? ", " : " ";
    text += std::string(name) + ": " + value;
  }
  return text + " }";
}

std::string Number(int value) {
  return std::to_string(value);
}

std::string Hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

std::string Colour(uint32_t rgb) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(rgb));
  return text;
}

std::string String(const char* text) {
  return std::string("'") + text + "'";
}

// The items as an array, each written by write.
template <typename Items, typename Write>
std::string Array(const Items& items, Write write) {
  std::string text = "[";
  for (const auto& item : items) text += (text.size() > 1 ? ", " : "") + write(item);
  return text + "]";
}

std::string KeyEvents() {
  return Object({{"BREAK", Number(host::kWebBreak)},
                 {"EXTENDED_BASE", Number(host::kWebExtendedBase)},
                 {"CHARACTER_BASE", Number(host::kWebCharacterBase)},
                 {"POINTER_BASE", Number(host::kWebPointerBase)},
                 {"POINTER_CELL_OFFSET", Number(host::kWebPointerCellOffset)}});
}

// The pointer's actions by their numbers in the page's pointer events.
std::string PointerActions() {
  using Action = host::PointerEvent::Action;
  return Object({{"PRESS", Number(static_cast<int>(Action::Press))},
                 {"MOVE", Number(static_cast<int>(Action::Move))},
                 {"RELEASE", Number(static_cast<int>(Action::Release))},
                 {"WHEEL_UP", Number(static_cast<int>(Action::WheelUp))},
                 {"WHEEL_DOWN", Number(static_cast<int>(Action::WheelDown))}});
}

std::string ScanCodes() {
  Fields fields = {
      {"SHIFT_TAB", Number(pc::kScanShiftTab)},
      {"HOME", Number(pc::kScanHome)},
      {"UP", Number(pc::kScanUp)},
      {"PG_UP", Number(pc::kScanPgUp)},
      {"LEFT", Number(pc::kScanLeft)},
      {"CENTRE", Number(pc::kScanCentre)},
      {"RIGHT", Number(pc::kScanRight)},
      {"END", Number(pc::kScanEnd)},
      {"DOWN", Number(pc::kScanDown)},
      {"PG_DN", Number(pc::kScanPgDn)},
      {"INS", Number(pc::kScanIns)},
      {"DEL", Number(pc::kScanDel)},
      {"CTRL_LEFT", Number(pc::kScanCtrlLeft)},
      {"CTRL_RIGHT", Number(pc::kScanCtrlRight)},
      {"CTRL_END", Number(pc::kScanCtrlEnd)},
      {"CTRL_PG_DN", Number(pc::kScanCtrlPgDn)},
      {"CTRL_HOME", Number(pc::kScanCtrlHome)},
      {"CTRL_PG_UP", Number(pc::kScanCtrlPgUp)},
  };
  static const char* const kFunctionKeys[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                              "F7", "F8", "F9", "F10", "F11", "F12"};
  for (int n = 1; n <= 12; ++n) {
    fields.emplace_back(kFunctionKeys[n - 1], Number(pc::FunctionKeyScanCode(n)));
  }
  fields.emplace_back("LETTERS", Array(pc::kLetterScanCodes, Number));
  return Object(fields);
}

// The display's forms: their numbers, and the names the page's canvas gives them (data-form).
struct Form {
  pc::DisplayForm form;
  const char* constant;
  const char* name;
};
constexpr Form kForms[] = {{pc::DisplayForm::Text, "TEXT", "text"},
                           {pc::DisplayForm::CgaGraphics, "CGA", "cga"},
                           {pc::DisplayForm::HerculesGraphics, "HERCULES", "hercules"}};

std::string DisplayForms() {
  Fields fields;
  for (const Form& form : kForms) {
    fields.emplace_back(form.constant, Number(static_cast<int>(form.form)));
  }
  return Object(fields);
}

// Indexed by the form's number: kForms holds them in that order.
constexpr bool FormsInOrder() {
  for (std::size_t i = 0; i < std::size(kForms); ++i) {
    if (static_cast<std::size_t>(kForms[i].form) != i) return false;
  }
  return true;
}
static_assert(FormsInOrder());

std::string FormNames() {
  return Array(kForms, [](const Form& form) { return String(form.name); });
}

// The text screen on the canvas: its cells, the glyphs in them, and the canvas's size.
std::string TextScreen() {
  return Object({{"COLUMNS", Number(pc::kTextColumns)},
                 {"ROWS", Number(pc::kTextRows)},
                 {"CELL_WIDTH", Number(host::kTextCellWidth)},
                 {"CELL_HEIGHT", Number(host::kTextCellHeight)},
                 {"GLYPH_WIDTH", Number(host::kTextGlyphWidth)},
                 {"GLYPH_HEIGHT", Number(host::kTextGlyphHeight)},
                 {"WIDTH", Number(pc::kTextColumns * host::kTextCellWidth)},
                 {"HEIGHT", Number(pc::kTextRows * host::kTextCellHeight)}});
}

// The graphics pictures' sizes, in dots.
std::string Pictures() {
  return Object(
      {{"CGA", Object({{"WIDTH", Number(pc::kCgaWidth)}, {"HEIGHT", Number(pc::kCgaHeight)}})},
       {"HERCULES",
        Object({{"WIDTH", Number(pc::kHerculesWidth)}, {"HEIGHT", Number(pc::kHerculesHeight)}})}});
}

std::string Colours() {
  return Array(pc::kCgaColours, Colour);
}

// The adapters by their numbers, as the page is handed them.
struct AdapterName {
  pc::Adapter adapter;
  const char* constant;
};
constexpr AdapterName kAdapters[] = {{pc::Adapter::Colour, "COLOUR"},
                                     {pc::Adapter::Mono, "MONO"},
                                     {pc::Adapter::Hercules, "HERCULES"}};

std::string Adapters() {
  Fields fields;
  for (const AdapterName& each : kAdapters) {
    fields.emplace_back(each.constant, Number(static_cast<int>(each.adapter)));
  }
  return Object(fields);
}

// The cursor's shape as the BIOS keeps it, and the scan lines of the cell it counts in, indexed
// by the adapter's number.
std::string Cursor() {
  int lines[std::size(kAdapters)] = {};
  for (const AdapterName& each : kAdapters) {
    lines[static_cast<int>(each.adapter)] = pc::CursorCellLines(each.adapter);
  }
  return Object({{"HIDDEN_BIT", Hex(pc::kCursorHiddenBit)},
                 {"FIRST_LINE_SHIFT", Number(pc::kCursorFirstLineShift)},
                 {"LINE_MASK", Hex(pc::kCursorLineMask)},
                 {"CELL_LINES", Array(lines, Number)}});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: page_constants OUT.js\n");
    return 2;
  }
  const std::string script =
      "// Made at build time by host/web/page_constants.cpp from the program's definitions:\n"
      "// do not edit. The page's key events, the pointer's actions, the PC's scan codes, the\n"
      "// display's forms, the text screen's cells, the pictures' sizes, the adapters, the\n"
      "// cursor's shape, the CGA's colours, drive C:'s folder, the start of a save's hidden\n"
      "// names, the errno value of a save the storage refused and the conversions' format\n"
      "// table (a row a format: name, names, endings, reads, writes, button).\n"
      "const FENRO_CONSTANTS = Object.freeze({\n  KEY_EVENTS: " +
      KeyEvents() + ",\n  POINTER_ACTIONS: " + PointerActions() + ",\n  SCANS: " + ScanCodes() +
      ",\n  FORMS: " + DisplayForms() + ",\n  FORM_NAMES: " + FormNames() +
      ",\n  TEXT_SCREEN: " + TextScreen() + ",\n  PICTURES: " + Pictures() +
      ",\n  ADAPTERS: " + Adapters() + ",\n  CURSOR: " + Cursor() +
      ",\n  CGA_COLOURS: " + Colours() + ",\n  DRIVE_ROOT: " + String(host::kWebDriveRoot) +
      ",\n  HIDDEN_PREFIX: " + String(pc::kSaveTemporaryPrefix) + ",\n  EIO: " + Number(EIO) +
      ",\n  FORMATS: " + host::FontFormatRowsJson() + ",\n});\n";
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr || std::fputs(script.c_str(), out) < 0 || std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
