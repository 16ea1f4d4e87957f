// A snapshot of the 80 x 25 text screen the program drew: characters, attributes and the
// console cursor. The pointer mapping reads where things are from it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pc/machine.h"

namespace host {

class TextScreen {
 public:
  static constexpr int kColumns = pc::kTextColumns;
  static constexpr int kRows = pc::kTextRows;

  TextScreen() {
    chars_.fill(' ');
    attrs_.fill(0x07);
  }
  static TextScreen Of(const pc::Machine& machine);

  static bool Inside(int column, int row) {
    return column >= 0 && column < kColumns && row >= 0 && row < kRows;
  }
  // Outside the screen: a blank in 07h.
  uint8_t Char(int column, int row) const {
    return Inside(column, row) ? chars_[Index(column, row)] : ' ';
  }
  uint8_t Attr(int column, int row) const {
    return Inside(column, row) ? attrs_[Index(column, row)] : 0x07;
  }
  // length characters from (column, row) on, as code page 437 bytes.
  std::string Text(int column, int row, int length) const;
  int CursorColumn() const { return cursorColumn_; }
  int CursorRow() const { return cursorRow_; }

  void Put(int column, int row, uint8_t ch, uint8_t attr);
  void SetCursor(int column, int row) {
    cursorColumn_ = column;
    cursorRow_ = row;
  }

 private:
  static std::size_t Index(int column, int row) {
    return static_cast<std::size_t>(row * kColumns + column);
  }
  std::array<uint8_t, kColumns * kRows> chars_{};
  std::array<uint8_t, kColumns * kRows> attrs_{};
  int cursorColumn_ = 0;
  int cursorRow_ = 0;
};

}  // namespace host
