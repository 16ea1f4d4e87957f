// What a pointer did, in the cells of the 80 x 25 text screen: the one form in which every
// front-end (the terminal's mouse reports, the page's Pointer Events) hands a hand's work to the
// mapping that types it as keys.
#pragma once

namespace host {

struct PointerEvent {
  enum class Action {
    Press,      // the main button went down, or a finger touched
    Move,       // moved with the button held (a drag)
    Release,    // the button came up, or the finger left
    WheelUp,    // one notch away from the user
    WheelDown,  // one notch towards the user
  };
  Action action;
  // 0-based screen cell; a drag may go outside the screen (negative, or past 79 and 24).
  int column = 0;
  int row = 0;
};

}  // namespace host
