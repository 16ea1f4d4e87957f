// The failure report: a two-tone alert, a blue framed panel in the middle of the screen with the
// message, and a wait that only Esc ends.
#pragma once

#include <cstdint>
#include <string>

namespace fenro {

// 440 Hz for 50 ms, then 660 Hz for 150 ms, then silence; returns when the sound has ended.
void AlertTone();

// Writes the text (its first 80 characters) centred on the screen. With bit 4 of mode set, the
// framed panel with mode & 0Fh body rows is drawn first and the text goes on row (mode & 0Fh) + 4
// with the console cursor on its first cell; otherwise the text goes on row mode + 8 in
// InverseAttr and the cursor stays where it is. Reads no key.
void DrawMessage(uint16_t mode, const std::string& text);

// Alert, panel with the text and "Press [ESC] to Continue", wait for Esc; LastKey is 0 and the
// banner has been redrawn on return.
void MessageBox(const std::string& text);

}  // namespace fenro
