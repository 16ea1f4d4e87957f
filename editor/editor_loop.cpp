#include "editor/editor_loop.h"

#include <string>

#include "dialogs/choice_bar.h"
#include "editor/editor_screen.h"
#include "editor/glyph_ops.h"
#include "editor/work_glyph.h"
#include "font/the_font.h"
#include "fontfile/font_file.h"
#include "preview/view_command.h"
#include "screen/banner.h"
#include "screen/console.h"
#include "screen/keys.h"
#include "screen/screen_writer.h"
#include "screen/text.h"

namespace fenro {

int16_t CursorX = 4;
int16_t CursorY = 8;
int16_t PrevCursorX = 4;
int16_t PrevCursorY = 8;

namespace {

constexpr int16_t kCursorLeft = 4;
constexpr int16_t kCursorRight = 27;
constexpr int16_t kCursorTop = 8;
constexpr int16_t kCursorBottom = 23;
constexpr char kCursorMarker = '\xB1';
constexpr char kFullBlock = '\xDB';
constexpr uint8_t kCopyDoneKey = '.';

int CursorRow() {
  return CursorY - 7;
}
int CursorColumn() {
  return CursorX - 3;
}

// What a key did to the loop.
enum class Step { Next, LoopTop };

void MoveCursor(int dx, int dy) {
  CursorX = static_cast<int16_t>(CursorX + dx);
  CursorY = static_cast<int16_t>(CursorY + dy);
}

// The table cursor: Right stores WorkGlyph before moving on; Left, Up and Down drop what was
// not stored, since ShowCurrentChar reloads WorkGlyph.
void MoveCurrentCode(int delta) {
  int code = CurrentCode + delta;
  if (code < 0) code = 0;
  if (code > 255) code = 255;
  CurrentCode = static_cast<uint8_t>(code);
  ShowCurrentChar();
}

// Copy: the pattern of a typed character becomes WorkGlyph. An extended key copies code 0, and
// its scan code stays with the console for the next key read.
void CopyCommand() {
  DrawBanner();
  ConsoleGoto(12, 3);
  ConsoleWrite("COPY: TYPE CHARACTER > ");
  GetRawKey(LastKey);
  LoadWorkGlyph(LastKey);
  DrawGrid();
  DrawCommandBar();
  // Not the typed key: a copied Q or q must not quit.
  LastKey = kCopyDoneKey;
}

// The question Quit asks before its Save; the answer 1 is Yes, anything else (Esc too) No.
bool SaveWanted() {
  return ChoiceBar("  Save Font ?", "Yes No ") == 1;
}

// Work that no Get or Save has seen: changes stored in the font, or one still held in WorkGlyph.
bool WorkUnsaved() {
  return FontChangedSinceKept() || WorkGlyph != TheFont[CurrentCode];
}

// Get replaces the whole font, so unsaved work is offered to Save first, as Quit offers it: the
// pending glyph is stored and the question asked on a fresh screen. No (or Esc) lets Get go on
// and drop the work; Yes saves, and Get goes on only when the font was written: a Save that
// failed or was abandoned at its prompt leaves the editor with the font as it is.
void GetCommand() {
  if (WorkUnsaved()) {
    StoreWorkGlyph();
    DrawEditorScreen();
    if (SaveWanted()) {
      SaveFont();
      if (FontChangedSinceKept()) {
        DrawEditorScreen();
        return;
      }
    }
  }
  GetFont();
  DrawEditorScreen();
}

Step Dispatch(uint8_t key) {
  switch (key) {
    case KeyF1:
      ShowHelp();
      DrawEditorScreen();
      break;
    case KeyTab:
      TableMode = !TableMode;
      StoreWorkGlyph();
      DrawCharTable();
      ShowCurrentChar();
      break;
    case KeyHome:
      MoveCursor(-1, -1);
      break;
    case KeyPgUp:
      MoveCursor(+1, -1);
      break;
    case KeyEnd:
      MoveCursor(-1, +1);
      break;
    case KeyPgDn:
      MoveCursor(+1, +1);
      break;
    case KeyUp:
      if (TableMode) {
        MoveCurrentCode(-16);
      } else {
        MoveCursor(0, -1);
      }
      break;
    case KeyDown:
      if (TableMode) {
        MoveCurrentCode(+16);
      } else {
        MoveCursor(0, +1);
      }
      break;
    case KeyLeft:
      if (TableMode) {
        MoveCurrentCode(-1);
      } else {
        MoveCursor(-1, 0);
      }
      break;
    case KeyRight:
      if (TableMode) {
        StoreWorkGlyph();
        MoveCurrentCode(+1);
      } else {
        MoveCursor(+1, 0);
      }
      break;
    case KeyEnter:
    case KeySpace:
      ToggleDot(CursorRow(), CursorColumn());
      break;
    case 'P':
      PivotGlyph(WorkGlyph);
      DrawGrid();
      break;
    case 'U':
      ShowCurrentChar();
      break;
    case 'E':
      EraseGlyph();
      DrawGrid();
      break;
    case 'R':
      ReverseGlyph();
      DrawGrid();
      break;
    case 'M':
      MirrorGlyph();
      DrawGrid();
      break;
    case 'D':
      DeleteDot(CursorRow(), CursorColumn());
      DrawGridRow(CursorRow());
      break;
    case 'I':
      InsertDot(CursorRow(), CursorColumn());
      DrawGridRow(CursorRow());
      break;
    case 'C':
      CopyCommand();
      break;
    case 'S':
      SaveFont();
      DrawEditorScreen();
      break;
    case 'G':
      GetCommand();
      break;
    case 'V':
      ViewCommand();
      return Step::LoopTop;
    default:
      break;
  }
  return Step::Next;
}

// Keeps the grid cursor inside the grid, axis by axis, and in grid mode moves its marker.
void CursorStep() {
  if (CursorX < kCursorLeft || CursorX > kCursorRight) CursorX = PrevCursorX;
  if (CursorY < kCursorTop || CursorY > kCursorBottom) CursorY = PrevCursorY;
  if (!TableMode) {
    bool dot = DotAt(PrevCursorY - 7, PrevCursorX - 3);
    WriteAt(std::string(1, dot ? kFullBlock : ' '), PrevCursorX - 1, PrevCursorY - 1);
    ConsoleGoto(CursorX, CursorY);
    WriteAt(std::string(1, kCursorMarker), CursorX - 1, CursorY - 1);
  }
  PrevCursorX = CursorX;
  PrevCursorY = CursorY;
}

// True when the user confirms; a confirmed Quit stores WorkGlyph and offers to save. A save that
// fails does not end the program, so the font can still be saved elsewhere: the loop goes on with
// the font as it was. One the user abandons at its prompt ends it, as a No does.
bool QuitConfirmed() {
  if (ChoiceBar("  EXIT  Editor ? ", "Yes No ") != 1) return false;
  StoreWorkGlyph();
  DrawEditorScreen();
  if (SaveWanted() && !SaveFont()) return false;
  ConsoleClear();
  return true;
}

}  // namespace

void PlaceGridCursorHome() {
  CursorX = kCursorLeft;
  CursorY = kCursorTop;
  PrevCursorX = kCursorLeft;
  PrevCursorY = kCursorTop;
}

void EditorLoop() {
  ConsoleClear();
  DrawBox(0, 1, 79, 4);
  GetFont();
  CurrentCode = 1;
  for (;;) {
    DrawEditorScreen();
    for (;;) {
      GetKey(LastKey);
      uint8_t key = static_cast<uint8_t>(UpperChar(static_cast<char>(LastKey)));
      if (Dispatch(key) == Step::LoopTop) break;
      CursorStep();
      if (UpperChar(static_cast<char>(LastKey)) == 'Q') {
        if (QuitConfirmed()) return;
        break;
      }
    }
  }
}

void ResetEditorState() {
  TheFont = Font{};
  WorkGlyph = Glyph{};
  CurrentCode = 0;
  TableMode = true;
  HighlightedCode = -1;
  PlaceGridCursorHome();
}

}  // namespace fenro
