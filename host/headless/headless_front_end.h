// The headless front-end: keys come from a key script, dumps of the display go to a file, and
// time is the machine's own clock, so a run never sleeps.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "host/headless/key_script.h"
#include "pc/front_end.h"

namespace host {

inline constexpr int kScriptRanOutExitCode = 3;

class HeadlessFrontEnd : public pc::FrontEnd {
 public:
  // dump may be null: then dumps are not written. Dumps show the text through the code page.
  HeadlessFrontEnd(KeyScript script, std::FILE* dump,
                   const fenro::CodePage& page = fenro::Cp437Page());

  // Writes the pending dumps, then queues the script's next key. When the script has run out,
  // appends a dump and ends the run with kScriptRanOutExitCode.
  void WaitForKey(pc::Machine& machine) override;
  void Sleep(pc::Machine& machine, int ms) override;

  std::size_t KeysLeft() const { return script_.events.size() - next_; }

 private:
  void Dump(pc::Machine& machine);

  KeyScript script_;
  std::size_t next_ = 0;
  std::FILE* dump_;
  fenro::CodePage page_;
};

}  // namespace host
