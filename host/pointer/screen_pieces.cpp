#include "host/pointer/screen_pieces.h"

#include <string>

namespace host {
namespace {

// Code page 437's single-line box characters, the full block and the cursor's medium shade.
constexpr uint8_t kTopLeft = 0xDA;
constexpr uint8_t kTopRight = 0xBF;
constexpr uint8_t kBottomLeft = 0xC0;
constexpr uint8_t kBottomRight = 0xD9;
constexpr uint8_t kVertical = 0xB3;
constexpr uint8_t kFullBlock = 0xDB;
constexpr uint8_t kMarker = 0xB1;

constexpr uint8_t kBright = 0x08;
constexpr uint8_t kBlink = 0x80;
constexpr uint8_t kNormalAttr = 0x07;
constexpr uint8_t kHotLetterAttr = 0x0F;

bool IsUpper(uint8_t ch) {
  return ch >= 'A' && ch <= 'Z';
}
bool IsLetter(uint8_t ch) {
  return IsUpper(ch) || (ch >= 'a' && ch <= 'z');
}

// The box whose top-left corner is at (left, top): its inside, found by following its frame.
std::optional<CellArea> BoxFrom(const TextScreen& screen, int left, int top) {
  int right = left + 1;
  while (right < TextScreen::kColumns && screen.Char(right, top) != kTopRight) ++right;
  if (right >= TextScreen::kColumns) return std::nullopt;
  int bottom = top + 1;
  while (bottom < TextScreen::kRows && screen.Char(left, bottom) == kVertical) ++bottom;
  if (screen.Char(left, bottom) != kBottomLeft) return std::nullopt;
  return CellArea{left + 1, top + 1, right - left - 1, bottom - top - 1};
}

// The column of a table row's label bar (the first vertical line inside the table).
std::optional<int> LabelBar(const TextScreen& screen, const CellArea& table, int row) {
  for (int column = table.left; column < table.left + table.columns; ++column) {
    if (screen.Char(column, row) == kVertical) return column;
  }
  return std::nullopt;
}

// The number a table row's label shows, its first code.
std::optional<int> LabelNumber(const TextScreen& screen, const CellArea& table, int row, int bar) {
  int value = 0;
  bool digits = false;
  for (int column = table.left; column < bar; ++column) {
    const uint8_t ch = screen.Char(column, row);
    if (ch >= '0' && ch <= '9') {
      value = value * 10 + (ch - '0');
      digits = true;
    } else if (ch != ' ') {
      return std::nullopt;
    }
  }
  if (!digits) return std::nullopt;
  return value;
}

// The command words of a row: their first letters bright and capital, the rest not bright.
int CommandWordsOn(const TextScreen& screen, int row) {
  int words = 0;
  for (int column = 0; column < TextScreen::kColumns; ++column) {
    const uint8_t ch = screen.Char(column, row);
    if (IsUpper(ch) && (screen.Attr(column, row) & kBright) != 0 &&
        !IsLetter(screen.Char(column - 1, row)) && IsLetter(screen.Char(column + 1, row)) &&
        (screen.Attr(column + 1, row) & kBright) == 0) {
      ++words;
    }
  }
  return words;
}

// A row with as many command words as the editor's command bar has at the least.
constexpr int kFewestCommandWords = 4;

std::optional<int> CommandBarRow(const TextScreen& screen) {
  for (int row = 0; row < TextScreen::kRows; ++row) {
    if (CommandWordsOn(screen, row) >= kFewestCommandWords) return row;
  }
  return std::nullopt;
}

}  // namespace

std::optional<EditorView> ReadEditor(const TextScreen& screen) {
  if (!CommandBarRow(screen)) return std::nullopt;
  // The grid box and the table box stand side by side with their tops on one row: the first row
  // that holds two whole boxes.
  for (int row = 0; row < TextScreen::kRows; ++row) {
    std::vector<CellArea> boxes;
    for (int column = 0; column < TextScreen::kColumns && boxes.size() < 2; ++column) {
      if (screen.Char(column, row) != kTopLeft) continue;
      if (const auto box = BoxFrom(screen, column, row)) {
        boxes.push_back(*box);
        column = box->left + box->columns;
      }
    }
    if (boxes.size() < 2) continue;
    EditorView editor;
    editor.grid = boxes[0];
    editor.table = boxes[1];
    bool highlighted = false;
    for (int r = editor.table.top; r < editor.table.top + editor.table.rows && !highlighted; ++r) {
      for (int c = editor.table.left; c < editor.table.left + editor.table.columns; ++c) {
        const uint8_t attr = screen.Attr(c, r);
        if ((attr & ~kBlink) != 0x70) continue;
        const auto code = TableCodeAt(screen, editor, c, r);
        if (!code) continue;
        editor.currentCode = *code;
        editor.tableMode = (attr & kBlink) == 0;
        highlighted = true;
        break;
      }
    }
    if (!highlighted) return std::nullopt;
    for (int r = 0; r < editor.grid.rows; ++r) {
      for (int c = 0; c < editor.grid.columns; ++c) {
        if (screen.Char(editor.grid.left + c, editor.grid.top + r) == kMarker) {
          editor.cursor = GridDot{c, r};
        }
      }
    }
    return editor;
  }
  return std::nullopt;
}

std::optional<bool> DotShown(const TextScreen& screen, const EditorView& editor, GridDot dot) {
  const uint8_t ch = screen.Char(editor.grid.left + dot.column, editor.grid.top + dot.row);
  if (ch == kFullBlock) return true;
  if (ch == ' ') return false;
  return std::nullopt;
}

std::optional<int> TableCodeAt(const TextScreen& screen, const EditorView& editor, int column,
                               int row) {
  if (!editor.table.Contains(column, row)) return std::nullopt;
  const auto bar = LabelBar(screen, editor.table, row);
  if (!bar) return std::nullopt;
  const auto first = LabelNumber(screen, editor.table, row, *bar);
  if (!first) return std::nullopt;
  // A blank after the bar, then each code's character followed by a blank.
  const int firstCell = *bar + 2;
  if (column < firstCell) return std::nullopt;
  const int index = (column - firstCell) / 2;
  if (index >= TableCodesPerRow(screen, editor)) return std::nullopt;
  return *first + index;
}

int TableCodesPerRow(const TextScreen& screen, const EditorView& editor) {
  const auto bar = LabelBar(screen, editor.table, editor.table.top);
  if (!bar) return 0;
  return (editor.table.left + editor.table.columns - (*bar + 2)) / 2;
}

std::optional<uint8_t> CommandLetterAt(const TextScreen& screen, int column, int row) {
  if (!IsLetter(screen.Char(column, row))) return std::nullopt;
  if (CommandWordsOn(screen, row) < kFewestCommandWords) return std::nullopt;
  int start = column;
  while (IsLetter(screen.Char(start - 1, row))) --start;
  const uint8_t first = screen.Char(start, row);
  if (!IsUpper(first) || (screen.Attr(start, row) & kBright) == 0) return std::nullopt;
  return first;
}

bool OnHelpKey(const TextScreen& screen, int column, int row) {
  static const std::string kHelpKey = "F1-HELP";
  const std::string line = screen.Text(0, row, TextScreen::kColumns);
  if (line.find(" Press:") == std::string::npos) return false;
  const std::size_t at = line.find(kHelpKey);
  return at != std::string::npos && column >= static_cast<int>(at) &&
         column < static_cast<int>(at + kHelpKey.size());
}

std::vector<ChoiceView> ReadChoiceBar(const TextScreen& screen) {
  // A hot letter stands in the middle row of its small box, a blank and the box's side to its
  // left.
  for (int row = 1; row + 1 < TextScreen::kRows; ++row) {
    std::vector<ChoiceView> choices;
    for (int column = 2; column < TextScreen::kColumns; ++column) {
      if (screen.Attr(column, row) != kHotLetterAttr || screen.Char(column, row) == ' ' ||
          screen.Char(column - 1, row) != ' ' || screen.Char(column - 2, row) != kVertical) {
        continue;
      }
      int end = column;
      while (end < TextScreen::kColumns && screen.Char(end, row) != ' ') ++end;
      ChoiceView choice;
      choice.box = CellArea{column - 2, row - 1, end - column + 4, 3};
      choice.letter = screen.Char(column, row);
      choices.push_back(choice);
      column = end;
    }
    if (!choices.empty()) return choices;
  }
  return {};
}

std::optional<ListingView> ReadListing(const TextScreen& screen) {
  static const std::string kHint = "To select file, highlight name and press ENTER";
  for (int hintRow = 2; hintRow < TextScreen::kRows; ++hintRow) {
    if (screen.Text(0, hintRow, TextScreen::kColumns).find(kHint) == std::string::npos) continue;
    // The frame's bottom line is just above the hint; its left side leads up to its top.
    const int bottom = hintRow - 1;
    int left = 0;
    while (left < TextScreen::kColumns && screen.Char(left, bottom) != kBottomLeft) ++left;
    int right = left + 1;
    while (right < TextScreen::kColumns && screen.Char(right, bottom) != kBottomRight) ++right;
    if (right >= TextScreen::kColumns) return std::nullopt;
    int top = bottom - 1;
    while (top > 0 && screen.Char(left, top) == kVertical) --top;
    if (screen.Char(left, top) != kTopLeft) return std::nullopt;
    ListingView listing;
    listing.firstRow = top + 1;
    listing.rowCount = bottom - top - 1;
    for (int column = left + 1; column < right; ++column) {
      if (screen.Char(column, listing.firstRow) != ' ' &&
          screen.Char(column - 1, listing.firstRow) == ' ') {
        listing.columnStarts.push_back(column);
      }
    }
    // The highlighted name's field is the one in the normal attribute; the rest are inverse.
    for (int row = 0; row < listing.rowCount; ++row) {
      for (int column = left + 1; column < right; ++column) {
        if (screen.Attr(column, listing.firstRow + row) != kNormalAttr) continue;
        for (std::size_t c = 0; c < listing.columnStarts.size(); ++c) {
          if (listing.columnStarts[c] == column) {
            listing.selectedColumn = static_cast<int>(c);
            listing.selectedRow = row;
            return listing;
          }
        }
        return std::nullopt;
      }
    }
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<ListingPlace> ListingNameAt(const TextScreen& screen, const ListingView& listing,
                                          int column, int row) {
  if (row < listing.firstRow || row >= listing.firstRow + listing.rowCount) return std::nullopt;
  if (screen.Char(column, row) == ' ') return std::nullopt;
  int start = column;
  while (screen.Char(start - 1, row) != ' ') --start;
  for (std::size_t c = 0; c < listing.columnStarts.size(); ++c) {
    if (listing.columnStarts[c] == start) {
      return ListingPlace{static_cast<int>(c), row - listing.firstRow};
    }
  }
  return std::nullopt;
}

}  // namespace host
