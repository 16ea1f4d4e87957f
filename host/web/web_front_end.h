// The page's front-end: the display is handed to the page's script at each wait, keys come from
// the page's keyboard events, waits let the page run, and the speaker sounds through Web Audio.
// Every wait suspends the program (Asyncify) until the page has something for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "font/code_page.h"
#include "host/pointer/pointer_typing.h"
#include "pc/front_end.h"

namespace host {

// The page's key events as the page's script hands them over: a console read, an extended key,
// a typed character (Unicode, taken through the run's code page), Ctrl-Break, or what a pointer
// did on the canvas, in screen cells.
inline constexpr int kWebBreak = -1;
inline constexpr int kWebExtendedBase = 0x100;     // + scan code
inline constexpr int kWebCharacterBase = 0x10000;  // + Unicode code point
// + (action << 16) + ((row + offset) << 8) + column + offset, each cell within -offset..offset-1
// (a drag goes on outside the canvas).
inline constexpr int kWebPointerBase = 0x1000000;
inline constexpr int kWebPointerCellOffset = 128;

class WebFrontEnd : public pc::FrontEnd {
 public:
  // The screen shows its characters, and the keys type, in page (as --codepage has it).
  explicit WebFrontEnd(const fenro::CodePage& page = fenro::Cp437Page()) : page_(page) {}

  void WaitForKey(pc::Machine& machine) override;
  void Sleep(pc::Machine& machine, int ms) override;
  void ToneChanged(pc::Machine& machine, int frequency) override;
  void Finish(pc::Machine& machine) override;

 private:
  // Hands the display to the page when it changed since the last time.
  void Present(pc::Machine& machine);

  PointerTyping pointer_;
  uint64_t presentedGeneration_ = UINT64_MAX;
  int presentedCursor_ = -1;
  std::vector<uint8_t> frame_;
  std::string text_;
  fenro::CodePage page_;
};

// Queues the read that a page key event stands for; false for a character the page lacks and for
// a pointer's event.
bool PushWebKey(pc::Machine& machine, int event, const fenro::CodePage& page = fenro::Cp437Page());
// The pointer's event a page event stands for, if it is one.
std::optional<PointerEvent> WebPointerEvent(int event);

}  // namespace host
