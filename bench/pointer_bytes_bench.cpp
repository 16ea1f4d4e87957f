// What a dot painted with the mouse costs the terminal against the same dot typed with keys: the
// whole program runs on the terminal front-end (TERM=xterm-256color, newterm over a pipe and a
// file), and the input comes a piece at a time, each piece read and answered before the next, as
// from a person. Counted per dot along a row of the grid: the bytes sent to the terminal and the
// bytes it sent. A drag reports each cell it enters (mode 1002) or, moved fast, jumps many.
#include <benchmark/benchmark.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/program_state.h"
#include "app/startup.h"
#include "host/terminal/terminal_front_end.h"
#include "pc/machine.h"
#include "screen/console.h"
#include "terminal_file.h"
#include "xterm_on_pipe.h"

namespace {

// The dots painted along the top row of the grid after the first: all the row has.
constexpr int kDots = 23;

// An SGR report of the main button at a 0-based cell of the 80 x 25 screen; the grid's top-left
// dot is the cell at column 3, row 7.
std::string Report(int code, int dotColumn, bool release = false) {
  return "\033[<" + std::to_string(code) + ";" + std::to_string(3 + dotColumn + 1) + ";8" +
         (release ? "m" : "M");
}

class ProgramOnATerminal {
 public:
  ProgramOnATerminal() {
    front_ = OpenXtermOnPipe(fds_, in_, out_.file());
    machine_ = std::make_unique<pc::Machine>(pc::Machine::Options{});
    machine_->SetFrontEnd(front_.get());
    fenro::UseMachine(machine_.get());
    fenro::ResetProgramState();
    program_ = std::thread([this] {
      try {
        fenro::MainSequence();
      } catch (const pc::ProgramExit&) {
      }
    });
  }
  ~ProgramOnATerminal() {
    close(fds_[1]);  // the input ends: the run ends as at a hang-up
    program_.join();
    fenro::UseMachine(nullptr);
    machine_->SetFrontEnd(nullptr);
    front_.reset();
    std::fclose(in_);
  }
  // Types bytes and waits until they have been read and answered: the output stays still.
  void Type(const std::string& bytes) {
    if (write(fds_[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      std::abort();
    }
    typed_ += bytes.size();
    int pending = 1;
    while (ioctl(fds_[0], FIONREAD, &pending) == 0 && pending > 0) Nap();
    uint64_t sent = out_.Bytes();
    for (;;) {
      Nap();
      Nap();
      if (out_.Bytes() == sent) break;
      sent = out_.Bytes();
    }
  }
  uint64_t Sent() { return out_.Bytes(); }
  uint64_t Typed() const { return typed_; }

 private:
  static void Nap() { std::this_thread::sleep_for(std::chrono::milliseconds(15)); }
  int fds_[2] = {-1, -1};
  FILE* in_ = nullptr;
  TerminalFile out_;
  std::unique_ptr<host::TerminalFrontEnd> front_;
  std::unique_ptr<pc::Machine> machine_;
  std::thread program_;
  uint64_t typed_ = 0;
};

enum class Hand { Keys, DragCellByCell, DragInOneJump };

// From the title to the grid with the cursor on the first dot, which is flipped; then the other
// dots of the row, painted as the hand does it.
void PaintARow(benchmark::State& state, Hand hand) {
  double sentPerDot = 0;
  double typedPerDot = 0;
  for (auto _ : state) {
    ProgramOnATerminal terminal;
    terminal.Type("x");
    terminal.Type("\033");  // no font: the editor on a blank one
    terminal.Type("\t");
    terminal.Type(hand == Hand::Keys ? " " : Report(0, 0));
    const uint64_t sentBefore = terminal.Sent();
    const uint64_t typedBefore = terminal.Typed();
    if (hand == Hand::Keys) {
      for (int dot = 1; dot <= kDots; ++dot) terminal.Type("\033OC ");  // Right, Space
    } else if (hand == Hand::DragCellByCell) {
      for (int dot = 1; dot <= kDots; ++dot) terminal.Type(Report(32, dot));
    } else {
      terminal.Type(Report(32, kDots));
    }
    if (hand != Hand::Keys) terminal.Type(Report(0, kDots, true));
    sentPerDot = static_cast<double>(terminal.Sent() - sentBefore) / kDots;
    typedPerDot = static_cast<double>(terminal.Typed() - typedBefore) / kDots;
  }
  state.counters["bytes_sent_per_dot"] = sentPerDot;
  state.counters["bytes_typed_per_dot"] = typedPerDot;
}

void BM_DotByKeys(benchmark::State& state) {
  PaintARow(state, Hand::Keys);
}
void BM_DotByDragCellByCell(benchmark::State& state) {
  PaintARow(state, Hand::DragCellByCell);
}
void BM_DotByDragInOneJump(benchmark::State& state) {
  PaintARow(state, Hand::DragInOneJump);
}
BENCHMARK(BM_DotByKeys)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DotByDragCellByCell)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DotByDragInOneJump)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
