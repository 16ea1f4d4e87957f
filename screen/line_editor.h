// The one-line text editor: a prompt and a default text at the console cursor, edited with the
// cursor keys, Backspace, Del, Tab moves and literal characters, scrolled sideways when the text
// is wider than the rest of the row. It returns on Enter, or on Esc pressed on an empty text.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "screen/keys.h"

namespace fenro {

// Keys that leave the default text in place when they are the first key (Enter does too); any
// other first key starts from an empty text.
inline constexpr std::array<uint8_t, 12> KeepTextKeys = {
    KeyBackTab, KeyRight, KeyHome, KeyTab, KeyLeft,     KeyPgUp,
    KeyEnd,     KeyDown,  KeyPgDn, KeyUp,  KeyCtrlPgUp, KeyCtrlPgDn};

// Typed characters are inserted at the cursor while this is on; off, they replace the character
// under the cursor and Ins shows a block cursor. It starts on and no key changes it.
extern bool InsertMode;

bool IsKeepTextKey(uint8_t key);

// The width of a field that starts at 0-based column c: it runs to column 78.
int FieldWidth(int c);
// What a field of width w shows of text scrolled by s characters: those characters that fit,
// filled out with blanks. Every drawing of a field's text goes through this, so that a long
// text never runs past the field's end.
std::string FieldView(const std::string& text, int s, int w);

// Shows prompt and text at the console cursor (the caller places it and sets ScreenAttr for the
// prompt) and edits text. A key already in LastKey is taken as the first key. Returns with
// LastKey = KeyEnter and the edited text, or LastKey = KeyEsc and the text as it was. The cursor
// is hidden and ScreenAttr is NormalAttr afterwards.
void PromptEdit(const std::string& prompt, std::string& text);

// The edit loop of PromptEdit: the field starts at 0-based column c of the 1-based console row
// and runs to column 78. key holds the first key to process and, on return, the key that ended
// editing.
void EditLine(std::string& text, int c, int row, uint8_t& key);

}  // namespace fenro
