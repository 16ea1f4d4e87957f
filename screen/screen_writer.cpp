/*
 * Writes text and boxes straight into text memory, leaving the console cursor where it is. DrawBox
 * builds its lines in a local buffer and hands them to WriteAt, which takes the colour from
 * ScreenAttr, so the attribute has to be chosen before drawing. FitText pads to a fixed width,
 * letting a new value cover an older, longer one. ClearWorkArea works through the console instead,
 * and so uses the console's attribute.
 */
#include "screen/screen_writer.h"

#include <algorithm>
#include <array>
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

void WriteAt(std::string_view text, int column, int row) {
  std::size_t length = std::min(text.size(), kMaxText);
  if (length == 0) return;
  if (!QuickVideo) {
    // Waits for vertical retrace, bit 3 of the CGA status port, so that memory access does not
    // disturb the picture.
    while (!(ReadPort(0x3DA) & 0x08)) {
    }
  }
  auto attribute = static_cast<uint8_t>(ScreenAttr & 0xFF);
  int start = row * 160 + column * 2;
  // Cells before the first or past the last one of the screen are dropped: nothing is written
  // outside its 2000. (start is even, the offset of a cell.)
  const int first = start < 0 ? -start / 2 : 0;
  // At row 24, column 78, start is 3996, so only 2 cells of a longer text fit. Only the screen's
  // ends clip: text passing column 79 runs on into the next row.
  const int end = std::min(static_cast<int>(length), (kScreenBytes - start) / 2);
  if (end <= first) return;
  DisableInterrupts();
  PokeCells(VideoSegment, static_cast<uint16_t>(start + 2 * first),
            reinterpret_cast<const uint8_t*>(text.data()) + first,
            static_cast<std::size_t>(end - first), attribute);
  EnableInterrupts();
}

namespace {
// One line of a box, its ends around inner copies of fill, made in line.
using BoxLineBuffer = std::array<char, kMaxText + 2>;
std::string_view BoxLine(BoxLineBuffer& line, char left, char fill, int inner, char right) {
  const auto count = static_cast<std::size_t>(std::clamp(inner, 0, static_cast<int>(kMaxText)));
  line[0] = left;
  std::fill_n(line.begin() + 1, count, fill);
  line[count + 1] = right;
  return {line.data(), count + 2};
}
}  // namespace

void DrawBox(int x1, int y1, int x2, int y2) {
  int inner = x2 - x1 - 1;
  BoxLineBuffer line;
  WriteAt(BoxLine(line, kBoxTopLeft, kBoxHorizontal, inner, kBoxTopRight), x1, y1);
  // This view points into line, so the top edge must be on screen before it is built, and the
  // middle rows before the bottom edge reuses the buffer.
  const std::string_view middle = BoxLine(line, kBoxVertical, ' ', inner, kBoxVertical);
  for (int row = y1 + 1; row < y2; ++row) WriteAt(middle, x1, row);
  WriteAt(BoxLine(line, kBoxBottomLeft, kBoxHorizontal, inner, kBoxBottomRight), x1, y2);
}

std::string RepeatChar(char ch, int count) {
  return std::string(static_cast<std::size_t>(std::clamp(count, 0, static_cast<int>(kMaxText))),
                     ch);
}

// A negative width aligns right: "AB" gives "AB   " for 5 and "   AB" for -5. Longer text loses
// its end either way.
std::string FitText(std::string_view text, int16_t width) {
  auto n = static_cast<std::size_t>(std::abs(static_cast<int>(width)));
  if (text.size() > n) return std::string(text.substr(0, std::min(n, kMaxText)));
  // The text and its fill of blanks, in one piece.
  const std::size_t fill = std::min(n - text.size(), Blanks.size());
  std::string result;
  result.reserve(std::min(text.size() + fill, kMaxText));
  if (width < 0) result.append(Blanks, 0, fill);
  result.append(text);
  if (width >= 0) result.append(Blanks, 0, fill);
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
  // Restores the full-screen window, which also puts the cursor at the top left.
  ConsoleWindow(1, 1, 80, 25);
}

}  // namespace fenro
