/*
 * Turns the machine's current display into one string that a script or test can compare.
 * DumpDisplay asks the machine for its display form and hands over to TextDump or to GraphicsDump,
 * which takes the dots through a callable so that both graphics modes share one loop. Either way
 * SpeakerLine supplies the second line, and it takes the finished tones out of the machine, so
 * dumping twice in a row can give different text for the same screen.
 */
#include "host/headless/screen_dump.h"

#include <cstdio>

#include "font/utf8.h"
#include "host/codepage/screen_characters.h"
#include "pc/machine.h"

namespace host {

namespace {

// Each tone becomes frequency:ms, so 440 for 100 ms gives "speaker 440:100"; with no tones a dash
// keeps the line present.
std::string SpeakerLine(pc::Machine& machine) {
  std::string line = "speaker";
  auto tones = machine.TakeTones();
  if (tones.empty()) return line + " -\n";
  for (const pc::Tone& tone : tones) {
    line += " " + std::to_string(tone.frequency) + ":" + std::to_string(tone.ms);
  }
  return line + "\n";
}

std::string TextDump(pc::Machine& machine, const fenro::CodePage& page) {
  char header[80];
  std::snprintf(header, sizeof header, "screen text 80x25 cursor %d,%d shape %04X\n",
                machine.CursorColumn(), machine.CursorRow(), machine.CursorShape());
  std::string dump = header + SpeakerLine(machine);
  for (int row = 0; row < pc::kTextRows; ++row) {
    for (int column = 0; column < pc::kTextColumns; ++column) {
      const char32_t ch = ScreenCharacter(page, machine.TextChar(column, row));
      // A cell without a character becomes a space, so that no NUL enters the dump and columns
      // stay aligned.
      fenro::AppendUtf8(dump, ch == 0 ? U' ' : ch);
    }
    dump += '\n';
  }
  static const char kHex[] = "0123456789ABCDEF";
  for (int row = 0; row < pc::kTextRows; ++row) {
    for (int column = 0; column < pc::kTextColumns; ++column) {
      uint8_t attr = machine.TextAttr(column, row);
      // High nibble first: attribute 1Fh is written as "1F", two digits a cell with no separator.
      dump += kHex[attr >> 4];
      dump += kHex[attr & 15];
    }
    dump += '\n';
  }
  return dump;
}

template <typename DotFn>
std::string GraphicsDump(pc::Machine& machine, int width, int height, const std::string& colour,
                         DotFn dot) {
  std::string dump = "screen graphics " + std::to_string(width) + "x" + std::to_string(height) +
                     colour + "\n" + SpeakerLine(machine);
  // The extra one in the width is each row's line end.
  dump.reserve(dump.size() + static_cast<std::size_t>((width + 1) * height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) dump += dot(x, y) ? '#' : '.';
    dump += '\n';
  }
  return dump;
}

}  // namespace

std::string DumpDisplay(pc::Machine& machine, const fenro::CodePage& page) {
  switch (machine.Form()) {
    case pc::DisplayForm::CgaGraphics:
      return GraphicsDump(machine, pc::kCgaWidth, pc::kCgaHeight,
                          " colour " + std::to_string(machine.BackgroundColour()),
                          [&](int x, int y) { return machine.CgaDot(x, y); });
    case pc::DisplayForm::HerculesGraphics:
      return GraphicsDump(machine, pc::kHerculesWidth, pc::kHerculesHeight, "",
                          [&](int x, int y) { return machine.HerculesDot(x, y); });
    case pc::DisplayForm::Text:
      break;
  }
  return TextDump(machine, page);
}

}  // namespace host
