#include "dialogs/message_box.h"

#include "screen/banner.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/screen_writer.h"

namespace fenro {

namespace {

// Only this much of a message is ever shown: one screen row.
constexpr std::size_t kMessageWidth = 80;

// The panel: a 40-cell blue body at columns 20..59 under a bright top bar, shaded down column 19
// and along the row below the body (columns 19..58).
constexpr int kPanelLeft = 20;
constexpr int kPanelWidth = 40;
constexpr int kShadeColumn = 19;
constexpr int kTopBarRow = 7;
constexpr int kFirstBodyRow = 8;
constexpr uint16_t kFramedBit = 0x10;
constexpr uint16_t kBodyRowsMask = 0x0F;
constexpr int kPlainRowOffset = 8;
constexpr uint16_t kIntensityBit = 0x08;

constexpr char kUpperHalfBlock = '\xDF';
constexpr char kLightShade = '\xB0';

// Draws the panel with n body rows; returns the row the message goes on.
int DrawPanel(int n) {
  SetScreenAttr(BoxAttr | kIntensityBit);
  WriteAt(RepeatChar(kUpperHalfBlock, kPanelWidth), kPanelLeft, kTopBarRow);
  SetScreenAttr(BoxAttr);
  const std::string body = kLightShade + RepeatChar(' ', kPanelWidth);
  for (int row = kFirstBodyRow; row <= n + 7; ++row) WriteAt(body, kShadeColumn, row);
  WriteAt(kLightShade + RepeatChar(kBoxHorizontal, kPanelWidth), kShadeColumn, 7 + n / 2);
  WriteAt(RepeatChar(kLightShade, kPanelWidth), kShadeColumn, n + 8);
  return n + 4;
}

}  // namespace

void AlertTone() {
  ToneOn(440);
  Wait(50);
  ToneOn(660);
  Wait(150);
  ToneOff();
}

void DrawMessage(uint16_t mode, const std::string& text) {
  const std::string shown = text.substr(0, kMessageWidth);
  const int length = static_cast<int>(shown.size());
  UseInverseAttr();
  const int column = 40 - length / 2;
  int row;
  if (mode & kFramedBit) {
    row = DrawPanel(mode & kBodyRowsMask);
    ConsoleGoto(column + 1, row + 1);
  } else {
    row = mode + kPlainRowOffset;
  }
  WriteAt(shown, column, row);
}

void MessageBox(const std::string& text) {
  const std::string shown = text.substr(0, kMessageWidth);
  AlertTone();
  DrawMessage(0x14, shown);
  DrawMessage(2, "Press [ESC] to Continue");
  do {
    GetRawKey(LastKey);
  } while (LastKey != KeyEsc);
  LastKey = 0;
  DrawBanner();
}

}  // namespace fenro
