// `fenro FONT`: a front-end around the one the user sees that types a font's name at the
// program's first prompt, so that the program opens the font by its own Get, as if the user had
// typed the name there.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/front_end.h"

namespace host {

class TypedNameFrontEnd : public pc::FrontEnd {
 public:
  // keys: the console reads to type (the name and Enter).
  TypedNameFrontEnd(pc::FrontEnd& shown, std::vector<uint8_t> keys)
      : shown_(shown), keys_(std::move(keys)) {}

  // The first wait is the title screen's: the user's key ends it, and the name follows that key
  // at once, ahead of any key typed after it, so the prompt that comes next takes the name.
  void WaitForKey(pc::Machine& machine) override;
  void Sleep(pc::Machine& machine, int ms) override { shown_.Sleep(machine, ms); }
  void ToneChanged(pc::Machine& machine, int frequency) override {
    shown_.ToneChanged(machine, frequency);
  }
  void Finish(pc::Machine& machine) override { shown_.Finish(machine); }

 private:
  pc::FrontEnd& shown_;
  std::vector<uint8_t> keys_;
  bool typed_ = false;
};

}  // namespace host
