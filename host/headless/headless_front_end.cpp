/*
 * Drives a machine without screen or keyboard: each time the program waits for a key, the script
 * is played on from where the last wait stopped, up to and including its next key event.
 */
#include "host/headless/headless_front_end.h"

#include "host/headless/screen_dump.h"
#include "pc/machine.h"

namespace host {

HeadlessFrontEnd::HeadlessFrontEnd(KeyScript script, std::FILE* dump, const fenro::CodePage& page)
    : script_(std::move(script)), dump_(dump), page_(page) {}

void HeadlessFrontEnd::Dump(pc::Machine& machine) {
  if (!dump_) return;
  std::string text = DumpDisplay(machine, page_);
  std::fwrite(text.data(), 1, text.size(), dump_);
  std::fflush(dump_);
}

void HeadlessFrontEnd::WaitForKey(pc::Machine& machine) {
  // A dump does not end the wait, so several in a row are written before the key after them is
  // queued.
  while (next_ < script_.events.size()) {
    const ScriptEvent& event = script_.events[next_++];
    switch (event.kind) {
      case ScriptEvent::Kind::Dump:
        Dump(machine);
        continue;
      case ScriptEvent::Kind::Key:
        machine.PushKey(event.value);
        return;
      case ScriptEvent::Kind::Extended:
        machine.PushExtendedKey(event.value);
        return;
      case ScriptEvent::Kind::Break:
        machine.PushBreak();
        return;
    }
  }
  Dump(machine);
  std::fputs("fenro: the key script ran out while the program waits for a key\n", stderr);
  // Returning here would leave the program waiting with no key queued.
  throw pc::ProgramExit{kScriptRanOutExitCode};
}

void HeadlessFrontEnd::Sleep(pc::Machine& machine, int ms) {
  (void)machine;
  (void)ms;
}

}  // namespace host
