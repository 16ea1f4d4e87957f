/*
 * Runs the program from console set-up to exit. Start-up joins the arguments into one upper-case
 * option line, detects the video hardware, and derives from both the shared settings for video
 * segment, cursor and graphics kind; the font directory comes from the environment. The title
 * screen then waits for a key before the editor loop takes over.
 */
#include "app/startup.h"

#include <algorithm>

#include "editor/editor_loop.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/screen_writer.h"
#include "screen/text.h"
#include "settings/settings.h"

namespace fenro {

namespace {

constexpr std::size_t kCommandLineLimit = 80;
constexpr int kHerculesProbeReads = 1200;
constexpr std::size_t kEnvironmentSearch = 255;

// Takes bit 7 of the port as a reference and reports whether it differs in any of the next 1200
// reads; a bit that stays constant counts as no Hercules card.
bool ProbeHercules() {
  uint8_t reference = ReadPort(0x3BA) & 0x80;
  bool changed = false;
  for (int i = 0; i < kHerculesProbeReads; ++i) {
    if ((ReadPort(0x3BA) & 0x80) != reference) changed = true;
  }
  return changed;
}

// The kind of graphics the options ask for: recorded for the preview, which probes for itself.
int ChooseGraphicsKind() {
  // Tested before MonoAdapter, because a card found by the probe has both flags set and would
  // otherwise get 0.
  if (HerculesCard) return 2;
  if (MonoAdapter) return 0;
  int kind = 1;
  if (OptionPos("/ATT") > 0) kind = 4;
  if (std::size_t at = OptionPos("/V"); at > 0) {
    // With "/V6" at the start of the line, at is 1 and next is 2, the index of "6", so kind
    // becomes 6. Without a digit it is 0; either result replaces the 4 from /ATT.
    std::size_t next = at + 1;  // 0-based index of the character after "/V"
    kind = (next < CommandLine.size() && CommandLine[next] >= '0' && CommandLine[next] <= '9')
               ? CommandLine[next] - '0'
               : 0;
  }
  OptionPos("/MONO");  // recognised; it selects nothing
  return kind;
}

}  // namespace

std::string FontDirFromEnvironment(const std::vector<uint8_t>& block, const std::string& startDir) {
  static const std::string kKey = "MORVA=";
  // Limits only where the key may lie: it must end within the first 255 bytes, while its value may
  // run on to the end of the block.
  std::size_t searched = std::min(block.size(), kEnvironmentSearch);
  auto end = block.begin() + static_cast<std::ptrdiff_t>(searched);
  auto found = std::search(block.begin(), end, kKey.begin(), kKey.end());
  std::string value;
  if (found != end) {
    for (auto it = found + static_cast<std::ptrdiff_t>(kKey.size());
         it != block.end() && *it != 0 && *it != ';'; ++it) {
      value.push_back(static_cast<char>(*it));
    }
    value = Cut(value);
  }
  if (value.empty()) value = startDir;
  // With both the value and startDir empty, the result is a lone backslash.
  if (value.empty() || (value.back() != '\\' && value.size() < kMaxText)) value.push_back('\\');
  return value;
}

void StartUp() {
  CommandLine.clear();
  for (const std::string& argument : ProgramArguments()) CommandLine += argument + " ";
  CommandLine = Cut(CommandLine, kCommandLineLimit);

  StartDir = CurrentDirectory();
  IoFailed = false;

  MonoAdapter = (EquipmentWord() & 0x30) == 0x30;
  HerculesCard = MonoAdapter && ProbeHercules();

  // Must come before the option lookups below, which ask for upper-case names.
  UpperText(CommandLine);
  if (OptionPos("/H") > 0) HerculesCard = true;

  QuickVideo = MonoAdapter || HerculesCard;
  if (QuickVideo) {
    VideoSegment = 0xB000;
    if (HerculesCard) WritePort(0x3BF, OptionPos("/H2") > 0 ? 0x01 : 0x03);
    NormalCursor = 0x0A0B;
  } else {
    VideoSegment = 0xB800;
    NormalCursor = 0x0607;
    QuickVideo = OptionPos("/Q") > 0 || OptionPos("/E") > 0;
  }
  GraphicsKind = ChooseGraphicsKind();
  FontDir = FontDirFromEnvironment(EnvironmentBlock(), StartDir);

  Blanks = RepeatChar(' ', static_cast<int>(kMaxText));
  NameList.fill(0);
}

void TitleScreen() {
  const std::string shade = "\xB0\xB0";
  // The 51 columns inside the frame plus two sides, two spaces and two shade pairs make the 59 of
  // the top line, so text between the sides must stay 51 wide.
  const std::string rule = RepeatChar(kBoxHorizontal, 51);
  const std::string side = std::string(1, kBoxVertical);
  const std::string lines[9] = {
      RepeatChar('\xB0', 59),
      shade + " " + kBoxTopLeft + rule + kBoxTopRight + " " + shade,
      shade + " " + side + "   FENRO Version 2.0 - Graphics Character Editor   " + side + " " +
          shade,
      shade + " " + side + RepeatChar(' ', 51) + side + " " + shade,
      shade + " " + side + RepeatChar(' ', 51) + side + " " + shade,
      shade + " \xC3" + rule + "\xB4 " + shade,
      shade + " " + side + "     This editor is distributed with MORVA  and    " + side + " " +
          shade,
      shade + " " + side + "     permits you to design your own font styles... " + side + " " +
          shade,
      shade + " " + kBoxBottomLeft + rule + kBoxBottomRight + " " + shade,
  };
  ConsoleClear();
  SetScreenAttr(0x0F);
  for (int k = 1; k <= 9; ++k) WriteAt(lines[k - 1], 10, 4 + k);
  WriteAt(lines[0], 10, 14);
  SetScreenAttr(0x07);
  WriteAt("Press Any Key to Continue", 25, 20);
  ConsoleGoto(51, 21);
  GetKey(LastKey);
}

void MainSequence() {
  ConsoleInit();
  StartUp();
  TitleScreen();
  EditorLoop();
  ShowNormalCursor();
  ExitProgram(0);
}

}  // namespace fenro
