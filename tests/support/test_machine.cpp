/*
 * Runs program code on a headless machine fed by a key script, with screen dumps collected in a
 * memory stream. Construction installs the machine through UseMachine before resetting program
 * state, and destruction uninstalls it, so lifetimes of two instances should not overlap.
 */
#include "support/test_machine.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "app/program_state.h"
#include "app/startup.h"
#include "host/headless/key_script.h"
#include "screen/console.h"

namespace fenro::testing {

TestMachine::TestMachine(const std::string& script, pc::Machine::Options options) {
  host::KeyScript keys;
  std::string error;
  // Throws before the stream is opened: the destructor does not run for a failed constructor.
  if (!host::ParseKeyScript(script, keys, error)) throw std::runtime_error(error);
  dump_ = open_memstream(&dumpBuffer_, &dumpSize_);
  machine_ = std::make_unique<pc::Machine>(std::move(options));
  front_ = std::make_unique<host::HeadlessFrontEnd>(std::move(keys), dump_);
  machine_->SetFrontEnd(front_.get());
  UseMachine(machine_.get());
  ResetProgramState();
}

TestMachine::~TestMachine() {
  UseMachine(nullptr);
  // Closing may still move the buffer, so it is freed afterwards.
  std::fclose(dump_);
  std::free(dumpBuffer_);
}

int TestMachine::Run(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const pc::ProgramExit& exit) {
    return exit.code;
  }
  return -1;
}

int TestMachine::RunProgram() {
  return Run([] { MainSequence(); });
}

std::vector<std::string> TestMachine::Dumps() const {
  // The stream updates dumpBuffer_ and dumpSize_ only on a flush or close.
  std::fflush(dump_);
  std::string all(dumpBuffer_ ? dumpBuffer_ : "", dumpSize_);
  std::vector<std::string> dumps;
  std::size_t at = 0;
  while ((at = all.find("screen ", at)) != std::string::npos) {
    std::size_t next = all.find("\nscreen ", at);
    // Keeps the line feed with this dump: in "screen 1\nscreen 2\n", next is 8 and end is 9, where
    // the second dump starts.
    std::size_t end = next == std::string::npos ? all.size() : next + 1;
    dumps.push_back(all.substr(at, end - at));
    at = end;
  }
  return dumps;
}

std::string TestMachine::Row(int row) const {
  return Text(0, row, 80);
}

std::string TestMachine::Text(int column, int row, int length) const {
  std::string text;
  for (int i = 0; i < length; ++i) {
    text.push_back(static_cast<char>(machine_->TextChar(column + i, row)));
  }
  return text;
}

uint8_t TestMachine::Attr(int column, int row) const {
  return machine_->TextAttr(column, row);
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::vector<std::string> DumpLines(const std::string& dump) {
  std::vector<std::string> lines = SplitLines(dump);
  // Two leading lines are skipped and 25 kept, so a shorter dump yields an empty list.
  if (lines.size() < 27) return {};
  return std::vector<std::string>(lines.begin() + 2, lines.begin() + 27);
}

}  // namespace fenro::testing
