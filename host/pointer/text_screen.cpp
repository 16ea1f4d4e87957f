/*
 * Copies the machine's text display cell by cell into a snapshot that later changes to the machine
 * don't touch.
 */
#include "host/pointer/text_screen.h"

namespace host {

TextScreen TextScreen::Of(const pc::Machine& machine) {
  TextScreen screen;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      screen.Put(column, row, machine.TextChar(column, row), machine.TextAttr(column, row));
    }
  }
  screen.SetCursor(machine.CursorColumn(), machine.CursorRow());
  return screen;
}

std::string TextScreen::Text(int column, int row, int length) const {
  std::string text;
  // Char gives a blank outside the screen, so text running past the right edge is padded, not
  // continued on the next row.
  for (int i = 0; i < length; ++i) text.push_back(static_cast<char>(Char(column + i, row)));
  return text;
}

void TextScreen::Put(int column, int row, uint8_t ch, uint8_t attr) {
  if (!Inside(column, row)) return;
  chars_[Index(column, row)] = ch;
  attrs_[Index(column, row)] = attr;
}

}  // namespace host
