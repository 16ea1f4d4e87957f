// A fresh program on a fresh machine for each test: keys typed from a key script, the display
// read cell by cell or as dumps.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/headless/headless_front_end.h"
#include "pc/machine.h"

namespace fenro::testing {

class TestMachine {
 public:
  // script: key script text (as for --keys), e.g. "x<Enter><Dump>".
  explicit TestMachine(const std::string& script = "",
                       pc::Machine::Options options = pc::Machine::Options{});
  ~TestMachine();

  pc::Machine& machine() { return *machine_; }

  // Runs fn as the program: returns the exit code if it ended by ProgramExit (the script ran
  // out: 3), or -1 when fn returned.
  int Run(const std::function<void()>& fn);
  // Runs the whole program (MainSequence) and returns its exit code.
  int RunProgram();

  // Dumps appended by <Dump> tokens and by the end of the script, in order.
  std::vector<std::string> Dumps() const;

  // The text of a screen row (code page 437 bytes) and the attribute of a cell.
  std::string Row(int row) const;
  std::string Text(int column, int row, int length) const;
  uint8_t Attr(int column, int row) const;

 private:
  std::unique_ptr<pc::Machine> machine_;
  std::unique_ptr<host::HeadlessFrontEnd> front_;
  std::FILE* dump_ = nullptr;
  char* dumpBuffer_ = nullptr;
  std::size_t dumpSize_ = 0;
};

// The text split at line feeds.
std::vector<std::string> SplitLines(const std::string& text);

// The screen part of a text dump as 25 lines of UTF-8, for comparing with expected screens.
std::vector<std::string> DumpLines(const std::string& dump);

}  // namespace fenro::testing
