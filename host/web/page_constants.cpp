// Writes the page's constants.js: the numbers the page's script shares with the program, taken
// from their C++ definitions so that the two cannot drift apart. It runs at build time (under
// node, as the web build's programs do) and the script is joined in before the page's own.
//   page_constants OUT.js
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "host/web/web_front_end.h"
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

template <typename Numbers>
std::string Array(const Numbers& numbers) {
  std::string text = "[";
  for (const auto number : numbers) {
    text += (text.size() > 1 ? ", " : "") + std::to_string(number);
  }
  return text + "]";
}

std::string Number(int value) {
  return std::to_string(value);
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
  fields.emplace_back("LETTERS", Array(pc::kLetterScanCodes));
  return Object(fields);
}

std::string DisplayForms() {
  return Object({{"TEXT", Number(static_cast<int>(pc::DisplayForm::Text))},
                 {"CGA", Number(static_cast<int>(pc::DisplayForm::CgaGraphics))},
                 {"HERCULES", Number(static_cast<int>(pc::DisplayForm::HerculesGraphics))}});
}

// Indexed by the adapter's number, as the page is handed it.
std::string CursorCellLines() {
  int lines[3] = {};
  for (const pc::Adapter adapter :
       {pc::Adapter::Colour, pc::Adapter::Mono, pc::Adapter::Hercules}) {
    lines[static_cast<int>(adapter)] = pc::CursorCellLines(adapter);
  }
  return Array(lines);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: page_constants OUT.js\n");
    return 2;
  }
  const std::string script =
      "// Made at build time by host/web/page_constants.cpp from the program's definitions: the\n"
      "// page's key events, the pointer's actions, the PC's scan codes, the display's forms, the\n"
      "// cursor's cell and the start of a save's hidden names.\n"
      "const FENRO_CONSTANTS = Object.freeze({\n"
      "  KEY_EVENTS: " +
      KeyEvents() + ",\n  POINTER_ACTIONS: " + PointerActions() + ",\n  SCANS: " + ScanCodes() +
      ",\n  FORMS: " + DisplayForms() + ",\n  CURSOR_CELL_LINES: " + CursorCellLines() +
      ",\n  HIDDEN_PREFIX: '" + pc::kSaveTemporaryPrefix + "',\n});\n";
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr || std::fputs(script.c_str(), out) < 0 || std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
