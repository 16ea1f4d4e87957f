#include "screen/screen_writer.h"

#include <algorithm>
#include <cstdlib>

#include "pc/machine.h"
#include "screen/console.h"

namespace fenro {

uint16_t ScreenAttr = NormalAttr;
uint16_t VideoSegment = pc::kColourSegment;
bool QuickVideo = false;
uint16_t NormalCursor = 0x0607;
std::string Blanks(kMaxText, ' ');

namespace {
constexpr uint16_t kScreenBytes = pc::kTextColumns * pc::kTextRows * 2;
}

void ResetScreenWriterState() {
  ScreenAttr = NormalAttr;
  VideoSegment = pc::kColourSegment;
  QuickVideo = false;
  NormalCursor = 0x0607;
  Blanks.assign(kMaxText, ' ');
}

void UseNormalAttr() {
  ScreenAttr = NormalAttr;
}

void UseInverseAttr() {
  ScreenAttr = InverseAttr;
}

void SetScreenAttr(uint16_t attribute) {
  ScreenAttr = attribute;
}

void WriteAt(const std::string& text, int column, int row) {
  std::size_t length = std::min(text.size(), kMaxText);
  if (length == 0) return;
  if (!QuickVideo) {
    while (!(ReadPort(0x3DA) & 0x08)) {
    }
  }
  auto attribute = static_cast<uint8_t>(ScreenAttr & 0xFF);
  int start = row * 160 + column * 2;
  // Cells before the first or past the last one of the screen are dropped: nothing is written
  // outside its 2000. (start is even, the offset of a cell.)
  const int first = start < 0 ? -start / 2 : 0;
  const int end = std::min(static_cast<int>(length), (kScreenBytes - start) / 2);
  if (end <= first) return;
  DisableInterrupts();
  PokeCells(VideoSegment, static_cast<uint16_t>(start + 2 * first),
            reinterpret_cast<const uint8_t*>(text.data()) + first,
            static_cast<std::size_t>(end - first), attribute);
  EnableInterrupts();
}

void DrawBox(int x1, int y1, int x2, int y2) {
  int inner = x2 - x1 - 1;
  std::string top = kBoxTopLeft + RepeatChar(kBoxHorizontal, inner) + kBoxTopRight;
  std::string middle = kBoxVertical + RepeatChar(' ', inner) + kBoxVertical;
  std::string bottom = kBoxBottomLeft + RepeatChar(kBoxHorizontal, inner) + kBoxBottomRight;
  WriteAt(top, x1, y1);
  for (int row = y1 + 1; row < y2; ++row) WriteAt(middle, x1, row);
  WriteAt(bottom, x1, y2);
}

std::string RepeatChar(char ch, int count) {
  return std::string(static_cast<std::size_t>(std::clamp(count, 0, static_cast<int>(kMaxText))),
                     ch);
}

std::string FitText(const std::string& text, int16_t width) {
  auto n = static_cast<std::size_t>(std::abs(static_cast<int>(width)));
  if (text.size() > n) return text.substr(0, std::min(n, kMaxText));
  std::string fill = Blanks.substr(0, n - text.size());
  std::string result = width >= 0 ? text + fill : fill + text;
  if (result.size() > kMaxText) result.resize(kMaxText);
  return result;
}

std::string NumberText(int16_t value) {
  return std::to_string(value);
}

void ShowNormalCursor() {
  SetCursorShape(NormalCursor);
}

void HideCursor() {
  SetCursorShape(HiddenCursor);
}

void ClearWorkArea() {
  ConsoleWindow(1, 6, 79, 23);
  ConsoleGoto(1, 1);
  ConsoleClear();
  ConsoleWindow(1, 1, 80, 25);
}

}  // namespace fenro
