/*
 * Connects the machine to the page's script. Output goes through Present, which sends a snapshot
 * of the screen when the display or cursor has changed. Input comes back as single integers whose
 * range tells keys, characters and pointer events apart; keys go straight to the machine, while
 * pointer events pass through pointer_, which turns them into keys. Waits and sleeps suspend the
 * program so that the browser can run meanwhile.
 */
#include "host/web/web_front_end.h"

#include <emscripten.h>

#include "font/code_page.h"
#include "font/utf8.h"
#include "host/codepage/screen_characters.h"
#include "host/headless/screen_dump.h"
#include "pc/machine.h"

// The page's side of the front-end, in the page's script (Module.fenroPage).
EM_JS(void, fenro_page_present,
      (int form, const uint8_t* data, int size, int column, int row, int shape, int colour,
       int adapter, const char* text),
      {
        Module.fenroPage.present(form, HEAPU8.slice(data, data + size), column, row, shape, colour,
                                 adapter, UTF8ToString(text));
      });
// Suspends the calling C++ until the page's promise resolves, so the wait looks synchronous to its
// caller.
EM_ASYNC_JS(int, fenro_page_next_key, (), { return await Module.fenroPage.nextKey(); });
EM_JS(void, fenro_page_tone, (int frequency), { Module.fenroPage.tone(frequency); });

namespace host {

// Above the base, the low byte and the next byte hold the two cell coordinates, each raised by the
// offset, and the bits from 16 up the action: fields 0x10502 is action 1 with coordinates 2 and 5
// less the offset.
std::optional<PointerEvent> WebPointerEvent(int event) {
  if (event < kWebPointerBase) return std::nullopt;
  const int fields = event - kWebPointerBase;
  const int action = fields >> 16;
  if (action > static_cast<int>(PointerEvent::Action::WheelDown)) return std::nullopt;
  return PointerEvent{static_cast<PointerEvent::Action>(action),
                      (fields & 0xff) - kWebPointerCellOffset,
                      ((fields >> 8) & 0xff) - kWebPointerCellOffset};
}

// Each range is tested by its lower bound alone, so the tests must run from the highest base down.
// False means that nothing was queued, as for a character the code page cannot type.
bool PushWebKey(pc::Machine& machine, int event, const fenro::CodePage& page) {
  if (event >= kWebPointerBase) {
    return false;
  } else if (event == kWebBreak) {
    machine.PushBreak();
  } else if (event >= kWebCharacterBase) {
    const std::optional<uint8_t> code =
        TypedCode(page, static_cast<char32_t>(event - kWebCharacterBase));
    if (!code) return false;
    machine.PushKey(*code);
  } else if (event >= kWebExtendedBase) {
    machine.PushExtendedKey(static_cast<uint8_t>(event - kWebExtendedBase));
  } else if (event >= 0) {
    machine.PushKey(static_cast<uint8_t>(event));
  } else {
    return false;
  }
  return true;
}

void WebFrontEnd::WaitForKey(pc::Machine& machine) {
  Present(machine);
  // One event may queue nothing, such as a pointer event or an untypable character, so the loop
  // goes by the machine's queue and not by the event.
  while (!machine.KeyWaiting()) {
    // A click or a drag still to be typed goes on from what the program drew for its last keys.
    if (pointer_.TypeInto(machine)) break;
    const int event = fenro_page_next_key();
    if (const std::optional<PointerEvent> pointer = WebPointerEvent(event)) {
      // Only the text screen answers a pointer.
      if (machine.Form() == pc::DisplayForm::Text) pointer_.Take(*pointer);
    } else {
      PushWebKey(machine, event, page_);
    }
  }
}

void WebFrontEnd::Sleep(pc::Machine& machine, int ms) {
  // Shown before the pause, or the user would not see what was drawn until a later present.
  Present(machine);
  emscripten_sleep(static_cast<unsigned>(ms));
}

void WebFrontEnd::ToneChanged(pc::Machine& machine, int frequency) {
  (void)machine;
  fenro_page_tone(frequency);
}

void WebFrontEnd::Finish(pc::Machine& machine) {
  Present(machine);
  fenro_page_tone(0);
}

void WebFrontEnd::Present(pc::Machine& machine) {
  // Packed so that one comparison covers shape, row and column: shape 0x0607, row 2, column 5
  // gives 0x06070205.
  const int cursor =
      (machine.CursorShape() << 16) | (machine.CursorRow() << 8) | machine.CursorColumn();
  if (machine.DisplayGeneration() == presentedGeneration_ && cursor == presentedCursor_) return;
  presentedGeneration_ = machine.DisplayGeneration();
  presentedCursor_ = cursor;

  const pc::DisplayForm form = machine.Form();
  frame_.clear();
  text_.clear();
  if (form == pc::DisplayForm::Text) {
    // Character and attribute of each cell; the rows as Unicode, as a dump shows them.
    for (int row = 0; row < pc::kTextRows; ++row) {
      for (int column = 0; column < pc::kTextColumns; ++column) {
        const uint8_t ch = machine.TextChar(column, row);
        frame_.push_back(ch);
        frame_.push_back(machine.TextAttr(column, row));
        const char32_t shown = ScreenCharacter(page_, ch);
        // A zero would end the C string early, cutting off the rest of the screen in the page's
        // text.
        fenro::AppendUtf8(text_, shown == 0 ? U' ' : shown);
      }
      text_ += '\n';
    }
  } else {
    // One byte a dot, lit or not.
    const bool cga = form == pc::DisplayForm::CgaGraphics;
    const int width = cga ? pc::kCgaWidth : pc::kHerculesWidth;
    const int height = cga ? pc::kCgaHeight : pc::kHerculesHeight;
    frame_.resize(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        frame_[static_cast<std::size_t>(y * width + x)] =
            cga ? machine.CgaDot(x, y) : machine.HerculesDot(x, y);
      }
    }
  }
  // The page copies the frame out of the heap during this call, so the next Present may reuse both
  // buffers. In the graphics forms the text is empty.
  fenro_page_present(static_cast<int>(form), frame_.data(), static_cast<int>(frame_.size()),
                     machine.CursorColumn(), machine.CursorRow(), machine.CursorShape(),
                     machine.BackgroundColour(), static_cast<int>(machine.GetAdapter()),
                     text_.c_str());
}

}  // namespace host
