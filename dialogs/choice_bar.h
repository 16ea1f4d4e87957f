// The choice bar: a question in the top edge of a box centred on rows 10..14, with up to three
// answers side by side, each in a small box of its own with its first letter bright.
#pragma once

#include <string>

namespace fenro {

// Draws the bar and lets the user choose: Left and Right move the highlight (wrapping round),
// Enter takes it, the first letter of an answer takes that answer at once, Esc gives 0. Returns
// the 1-based number of the answer. choices: one to three words, each followed by one blank
// ("Yes No "). Reads keys into a byte of its own, so LastKey is left as it was; leaves the bar
// on the screen and ScreenAttr at 0Fh.
int ChoiceBar(const std::string& title, const std::string& choices);

// Draws answer k of the bar being shown in the current ScreenAttr, its first letter in 0Fh;
// the console cursor goes to the blank just left of the word. Used only by ChoiceBar.
void DrawChoice(int k);

}  // namespace fenro
