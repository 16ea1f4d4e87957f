#include "screen/line_editor.h"

#include <algorithm>

#include "screen/console.h"
#include "screen/screen_writer.h"
#include "screen/text.h"

namespace fenro {

bool InsertMode = true;

namespace {

// Scan lines 1 to 12: the block cursor of the overwrite mode.
constexpr uint16_t kBlockCursor = 0x010C;
// The last column of the field; column 79 only ever holds the cursor.
constexpr int kFieldEnd = 78;
constexpr int kTabStep = 8;

// Keys that mean nothing while editing: the field is only drawn again.
bool IsIgnoredKey(uint8_t key) {
  switch (key) {
    case KeyNone:
    case KeyF9:
    case KeyF2:
    case KeyPgUp:
    case KeyDown:
    case KeyPgDn:
    case KeyUp:
    case KeyF1:
      return true;
    default:
      return false;
  }
}

// Puts ch at the cursor, inserting or overwriting, and keeps the text within a working string:
// in a full text the last character falls off, and a character typed at its end is lost.
void PutCharacter(std::string& text, int& pos, uint8_t ch) {
  const auto at = static_cast<std::size_t>(pos);
  if (InsertMode || at >= text.size()) {
    text.insert(at, 1, static_cast<char>(ch));
  } else {
    text[at] = static_cast<char>(ch);
  }
  ++pos;
  if (text.size() > kMaxText) text.resize(kMaxText);
}

}  // namespace

bool IsKeepTextKey(uint8_t key) {
  return std::find(KeepTextKeys.begin(), KeepTextKeys.end(), key) != KeepTextKeys.end();
}

int FieldWidth(int c) {
  // A prompt that leaves no room still gets a field of one cell.
  return std::max(kFieldEnd + 1 - c, 1);
}

std::string FieldView(const std::string& text, int s, int w) {
  const std::string visible =
      static_cast<std::size_t>(s) < text.size()
          ? text.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(w))
          : "";
  return FitText(visible, static_cast<int16_t>(w));
}

void PromptEdit(const std::string& prompt, std::string& text) {
  const int x = ConsoleColumn() - 1;
  const int y = ConsoleRow();
  WriteAt(FitText(Cut(prompt + text), static_cast<int16_t>(kFieldEnd - x)), x, y - 1);
  const int c = x + static_cast<int>(prompt.size());
  const std::string saved = text;
  ShowNormalCursor();
  ConsoleGoto(c + 1, y);
  if (LastKey == KeyNone) GetKey(LastKey);
  if (!IsKeepTextKey(LastKey) && LastKey != KeyEnter) text.clear();
  EditLine(text, c, y, LastKey);
  if (LastKey == KeyEsc) text = saved;
}

void EditLine(std::string& text, int c, int row, uint8_t& key) {
  const int w = FieldWidth(c);
  int pos = 0;
  UseNormalAttr();
  for (;;) {
    const int length = static_cast<int>(text.size());
    switch (key) {
      case KeyEnter:
        HideCursor();
        return;
      case KeyEsc:
        if (text.empty()) {
          HideCursor();
          return;
        }
        // The first Esc only empties the text; a second one cancels.
        text.clear();
        key = KeyNone;
        pos = 0;
        UseNormalAttr();
        break;
      case KeyBackspace:
        if (pos > 0 && pos <= length) {
          text.erase(static_cast<std::size_t>(pos - 1), 1);
          --pos;
        }
        break;
      case KeyDel:
        if (pos < length) text.erase(static_cast<std::size_t>(pos), 1);
        break;
      case KeyHome:
        pos = 0;
        break;
      case KeyEnd:
        pos = length;
        break;
      case KeyLeft:
        --pos;
        break;
      case KeyRight:
        ++pos;
        break;
      case KeyBackTab:
        pos -= kTabStep;
        break;
      case KeyTab:
        pos += kTabStep;
        break;
      case KeyIns:
        if (InsertMode) {
          ShowNormalCursor();
        } else {
          SetCursorShape(kBlockCursor);
        }
        break;
      case KeyF3: {
        // The next console read is taken literally; an extended key gives 0 here, and its scan
        // code reaches the next key read as a plain character.
        uint8_t literal = 0;
        GetRawKey(literal);
        PutCharacter(text, pos, literal);
        break;
      }
      default:
        if (!IsIgnoredKey(key)) PutCharacter(text, pos, key);
        break;
    }
    pos = std::clamp(pos, 0, static_cast<int>(text.size()));
    const int s = pos > w ? pos - w : 0;
    ConsoleGoto(c + pos - s + 1, row);
    WriteAt(FieldView(text, s, w), c, row - 1);
    GetKey(key);
    if (key == KeyEnter) {
      HideCursor();
      return;
    }
  }
}

}  // namespace fenro
