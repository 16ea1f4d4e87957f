// A pointer as a way of typing: presses, drags and the wheel become the keys the program already
// takes, worked out from the screen the program drew. Every front-end hands its own events to it
// in screen cells and types the keys it gives back.
//
// The keys come a few at a time: some depend on what the program drew after the keys before
// them (the grid cursor shows only once Tab has gone to the grid), so the front-end asks again
// each time the program waits for a key with none queued, until Busy() is false.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "host/headless/key_script.h"
#include "host/pointer/pointer_event.h"
#include "host/pointer/screen_pieces.h"
#include "host/pointer/text_screen.h"
#include "pc/machine.h"

namespace host {

class PointerTyping {
 public:
  // Queues an event, to be typed in the order of arrival.
  void Take(const PointerEvent& event) { events_.push_back(event); }
  // Events or painted dots are still to be typed.
  bool Busy() const { return !events_.empty() || !dots_.empty(); }
  // The keys to type now, given what the screen shows; empty when there is nothing to type.
  std::vector<ScriptEvent> NextKeys(const TextScreen& screen);
  // NextKeys for the machine's text screen, queued in its keyboard. False when nothing was typed
  // (nothing to type, or a picture shown in place of the text screen).
  bool TypeInto(pc::Machine& machine);

 private:
  struct StrokeDot {
    GridDot dot;
    bool first = false;  // the pressed dot: flipped, whatever it shows
    // What the dot showed before the cursor went onto it and covered it.
    std::optional<bool> shownBefore;
  };
  // The keys of a press; false when it needs another look at the screen first (the Tab typed to
  // reach the grid).
  bool PressKeys(const TextScreen& screen, const PointerEvent& press,
                 std::vector<ScriptEvent>& keys);
  void GridPress(GridDot dot);
  void DragTo(const TextScreen& screen, const PointerEvent& move);
  // Types the stroke's dots; false when it needs another look at the screen first.
  bool PaintDots(const TextScreen& screen, std::vector<ScriptEvent>& keys);

  std::deque<PointerEvent> events_;
  bool tabTyped_ = false;  // the press at the front has typed its Tab to the grid
  // The stroke of the main button that went down on the grid.
  bool stroking_ = false;
  GridDot firstDot_;
  GridDot lastDot_;                 // where the pointer was, in dots (maybe outside the grid)
  std::optional<bool> paintValue_;  // what the first dot became, once known
  std::deque<StrokeDot> dots_;      // dots crossed, still to be typed
};

}  // namespace host
