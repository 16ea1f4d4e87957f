/*
 * Paints the editor by writing cells directly and by moving the console cursor, which counts from
 * 1 where the cell writes count from 0. DrawEditorScreen lays down the frames and table, then has
 * ShowCurrentChar fill in the glyph, status line and highlight. WorkGlyph, CurrentCode, TableMode
 * and HighlightedCode are shared with the command loop, so a redraw shows whatever state they hold
 * at that moment.
 */
#include "editor/editor_screen.h"

#include <array>
#include <string>
#include <string_view>

#include "editor/editor_loop.h"
#include "editor/glyph_ops.h"
#include "editor/work_glyph.h"
#include "font/the_font.h"
#include "screen/banner.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/screen_writer.h"

namespace fenro {

bool TableMode = true;
// Wider than a character code so that -1 stays distinct from code 255.
int16_t HighlightedCode = -1;

namespace {

constexpr char kFullBlock = '\xDB';
constexpr int kGridColumn = 3;  // screen column of grid column 1
constexpr int kGridTopRow = 6;  // screen row above grid row 1
constexpr int kTableColumn = 41;
constexpr int kTableRow = 7;

const std::string kCommandBar =
    "  Copy  Erase  Pivot  Del  Ins  Reverse  Mirror  View  Save  Get  Undo  Quit ";

struct HelpLine {
  int row;
  const char* text;
};
// There is no line for Pivot.
constexpr std::array<HelpLine, 14> kHelpLines = {{
    {5, "HELP! Graphic Character Editor (FENRO) "},
    {7, "Commands are activate by pressing first letter, i.e. C for COPY: "},
    {9, "COPY  - Transfer specified character bit pattern into new location"},
    {10, "ERASE - Reset all the bits in the character to blank"},
    {11, "DEL   - Delete spot  at cursor and Shift right bits, LEFT "},
    {12, "INS   - Insert blank at cursor and Shift right bits, RIGHT"},
    {13, "REVERS- Reverse state of all bits, Set to blank, blank to Set"},
    {14, "VIEW  - Enter graphics mode, Characters typed get displayed as pixels"},
    {15, "MIRROR- Reflect character along vertical axis"},
    {16, "SAVE  - Save the font under a new filename"},
    {17, "GET   - Load a New font for editing"},
    {18, "UNDO  - Restore the character to its former unedited shape"},
    {19, "QUIT  - Exit the font editor"},
    {21, "Press Any key to continue ...."},
}};

// Building by count keeps code 0 as a one-character string; as a C string it would be empty.
std::string CharText(uint8_t code) {
  return std::string(1, static_cast<char>(code));
}

}  // namespace

void DrawGridRow(int row) {
  std::array<char, kGlyphColumns> text;
  for (int c = 1; c <= kGlyphColumns; ++c) text[c - 1] = DotAt(row, c) ? kFullBlock : ' ';
  WriteAt(std::string_view(text.data(), text.size()), kGridColumn, row + kGridTopRow);
}

void DrawGrid() {
  for (int r = 1; r <= kGlyphRows; ++r) DrawGridRow(r);
}

// Sixteen codes to a row, two columns each: code 65 has remainder 1 and quotient 4, so it lands at
// column 43, row 11, and the console cursor at 44, 12.
void DrawTableCell(uint8_t code) {
  int x = kTableColumn + 2 * (code % 16);
  int y = kTableRow + code / 16;
  WriteAt(CharText(code), x, y);
  ConsoleGoto(x + 1, y + 1);
}

void ShowCurrentChar() {
  LoadWorkGlyph(CurrentCode);
  DrawGrid();
  if (TableMode) {
    UseNormalAttr();
  } else {
    UseInverseAttr();
  }
  std::string status =
      " Char [ " + CharText(CurrentCode) + " ] Ascii [ " + NumberText(CurrentCode) + "]";
  WriteAt(FitText(status, 24), 3, 5);
  UseNormalAttr();
  // The old cell is restored before the new one is highlighted; in the other order, an unchanged
  // code would lose its highlight.
  if (HighlightedCode != -1) DrawTableCell(static_cast<uint8_t>(HighlightedCode));
  SetScreenAttr(TableMode ? InverseAttr : GridModeHighlightAttr);
  DrawTableCell(CurrentCode);
  UseNormalAttr();
  HighlightedCode = CurrentCode;
}

void DrawCharTable() {
  DrawBox(35, 6, 73, 23);
  if (TableMode) {
    UseInverseAttr();
  } else {
    UseNormalAttr();
  }
  WriteAt("      <<     ASCII TABLE     >>      ", 36, 5);
  UseNormalAttr();
  for (int r = 0; r < 16; ++r) {
    // The label fills columns 36..38 and the rule column 39, leaving column 40 blank before the
    // first character.
    WriteAt(FitText(NumberText(static_cast<int16_t>(16 * r)), 3) + kBoxVertical, 36, r + kTableRow);
    std::array<char, 32> cells;  // each code of the row and a blank
    for (int c = 0; c < 16; ++c) {
      cells[2 * c] = static_cast<char>(16 * r + c);
      cells[2 * c + 1] = ' ';
    }
    WriteAt(std::string_view(cells.data(), cells.size()), kTableColumn, r + kTableRow);
  }
}

void DrawCommandBar() {
  ConsoleWindow(1, 1, 80, 25);
  ConsoleGoto(2, 3);
  ConsoleWrite(kCommandBar);
  ConsoleBright();
  // Everything but the lower-case letters is written again in the bright attribute: the
  // capitals stand out, the blanks look the same.
  for (std::size_t i = 0; i < kCommandBar.size(); ++i) {
    char ch = kCommandBar[i];
    if (ch >= 'a' && ch <= 'z') continue;
    // Index 0 sits on console column 2, so the C of Copy, at index 2, is rewritten on column 4.
    ConsoleGoto(static_cast<int>(i) + 2, 3);
    ConsoleWrite(std::string(1, ch));
  }
  ConsoleDim();
}

void ShowHelp() {
  DrawBox(0, 5, 79, 23);
  for (const HelpLine& line : kHelpLines) WriteAt(line.text, 3, line.row);
  GetKey(LastKey);
  // The command loop tests LastKey for Q after dispatching, so a Q that closes the help must not
  // remain there.
  LastKey = 0;
}

void DrawEditorScreen() {
  UseNormalAttr();
  DrawBox(0, 1, 79, 4);
  // The window confines the clear to console rows 6..24, sparing the banner box just drawn; the
  // full screen is restored below.
  ConsoleWindow(1, 6, 80, 24);
  ConsoleClear();
  ConsoleWindow(1, 1, 80, 24);
  DrawBox(2, 6, 27, 23);
  DrawCharTable();
  ConsoleWindow(1, 1, 80, 25);
  UseNormalAttr();
  // This reloads WorkGlyph from TheFont, so edits that must survive a full redraw have to be
  // stored first, as the confirmed quit does.
  ShowCurrentChar();
  DrawBanner();
  DrawCommandBar();
  PlaceGridCursorHome();
  UseInverseAttr();
  WriteAt(FitText(" Press:   F1-HELP       [SPC] SET/RESET dot,     [TAB] Switch Table", 80), 0,
          24);
  UseNormalAttr();
}

}  // namespace fenro
