// What the terminal front-end sends (bytes, counted in the file it writes to) for the title screen,
// a full-screen change, a one-cell change, a grid cursor move and a whole-grid change in the
// editor, and how long a full-screen present takes. The front-end runs on newterm over a pipe
// (input) and a file (output) as TERM=xterm-256color.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/terminal/editor_grid_cells.h"
#include "host/terminal/terminal_front_end.h"
#include "pc/machine.h"
#include "terminal_file.h"
#include "xterm_on_pipe.h"

namespace {

class BenchTerminal {
 public:
  BenchTerminal() {
    front_ = OpenXtermOnPipe(fds_, in_, out_.file());
    machine_ = std::make_unique<pc::Machine>(pc::Machine::Options{});
  }
  ~BenchTerminal() {
    front_.reset();
    std::fclose(in_);
    close(fds_[1]);
  }
  pc::Machine& machine() { return *machine_; }
  host::TerminalFrontEnd& front() { return *front_; }
  // Every byte sent so far.
  uint64_t BytesSent() { return out_.Bytes(); }
  // Bytes the present of the machine's current display sends.
  uint64_t PresentBytes() {
    const uint64_t before = out_.Bytes();
    front_->Present(*machine_);
    return out_.Bytes() - before;
  }
  void Put(int column, int row, uint8_t code, uint8_t attribute) {
    const auto offset = static_cast<uint16_t>((row * 80 + column) * 2);
    machine_->Poke(0xB800, offset, code);
    machine_->Poke(0xB800, static_cast<uint16_t>(offset + 1), attribute);
  }
  void Write(int column, int row, const std::string& cp437, uint8_t attribute) {
    for (size_t i = 0; i < cp437.size(); ++i) {
      Put(column + static_cast<int>(i), row, static_cast<uint8_t>(cp437[i]), attribute);
    }
  }
  void FillScreen(int seed) {
    for (int row = 0; row < 25; ++row) {
      for (int column = 0; column < 80; ++column) {
        Put(column, row, static_cast<uint8_t>('!' + (row + column + seed) % 90),
            static_cast<uint8_t>(0x10 + (column + seed) % 0x60));
      }
    }
  }
  // The title screen as the program draws it.
  void DrawTitleScreen() {
    const std::string shade(59, '\xB0');
    const std::string rule(51, '\xC4');
    const std::string blanks(51, ' ');
    const std::string lines[9] = {
        shade,
        "\xB0\xB0 \xDA" + rule + "\xBF \xB0\xB0",
        "\xB0\xB0 \xB3   FENRO Version 2.0 - Graphics Character Editor   \xB3 \xB0\xB0",
        "\xB0\xB0 \xB3" + blanks + "\xB3 \xB0\xB0",
        "\xB0\xB0 \xB3" + blanks + "\xB3 \xB0\xB0",
        "\xB0\xB0 \xC3" + rule + "\xB4 \xB0\xB0",
        "\xB0\xB0 \xB3     This editor is distributed with MORVA  and    \xB3 \xB0\xB0",
        "\xB0\xB0 \xB3     permits you to design your own font styles... \xB3 \xB0\xB0",
        "\xB0\xB0 \xC0" + rule + "\xD9 \xB0\xB0",
    };
    for (int k = 0; k < 9; ++k) Write(10, 5 + k, lines[k], 0x0F);
    Write(10, 14, lines[0], 0x0F);
    Write(25, 20, "Press Any Key to Continue", 0x07);
    machine_->SetCursorPosition(50, 20);
  }

 private:
  int fds_[2] = {-1, -1};
  FILE* in_ = nullptr;
  TerminalFile out_;
  std::unique_ptr<host::TerminalFrontEnd> front_;
  std::unique_ptr<pc::Machine> machine_;
};

void BM_TerminalBytesTitleScreen(benchmark::State& state) {
  uint64_t bytes = 0;
  int cells = 0;
  for (auto _ : state) {
    BenchTerminal terminal;
    terminal.front().Present(terminal.machine());  // the blank start screen
    terminal.DrawTitleScreen();
    bytes = terminal.PresentBytes();
    cells = terminal.front().CellsDrawnLastPresent();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["changed_cells"] = cells;  // the cells that differ from the blank screen
}
BENCHMARK(BM_TerminalBytesTitleScreen)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_TerminalBytesFullScreenChange(benchmark::State& state) {
  BenchTerminal terminal;
  terminal.FillScreen(0);
  terminal.front().Present(terminal.machine());
  uint64_t bytes = 0;
  int seed = 1;
  for (auto _ : state) {
    terminal.FillScreen(seed++);
    bytes = terminal.PresentBytes();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["changed_cells"] = terminal.front().CellsDrawnLastPresent();
}
BENCHMARK(BM_TerminalBytesFullScreenChange)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_TerminalBytesOneCellChange(benchmark::State& state) {
  BenchTerminal terminal;
  terminal.DrawTitleScreen();
  terminal.front().Present(terminal.machine());
  uint64_t bytes = 0;
  int n = 0;
  for (auto _ : state) {
    terminal.Put(40, 12, static_cast<uint8_t>('a' + n++ % 26), 0x1E);
    bytes = terminal.PresentBytes();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["changed_cells"] = terminal.front().CellsDrawnLastPresent();
}
BENCHMARK(BM_TerminalBytesOneCellChange)->Iterations(100)->Unit(benchmark::kMicrosecond);

// The editing grid shown with no dot set and the cursor hidden, as while the grid is edited.
void ShowEmptyGrid(BenchTerminal& terminal) {
  terminal.machine().SetCursorShape(0x2000);
  host::EditorGridCells::DrawGrid(terminal.machine(), false);
  terminal.front().Present(terminal.machine());
}

// One Right in the editing grid: the old cell's dot and the marker on the next cell (the cursor
// is hidden while the grid is edited). The goal is 10 bytes at most.
void BM_TerminalBytesGridCursorMove(benchmark::State& state) {
  using Grid = host::EditorGridCells;
  BenchTerminal terminal;
  ShowEmptyGrid(terminal);
  uint64_t bytes = 0;
  int column = 0;
  for (auto _ : state) {
    if (column == Grid::kColumns - 1) {
      Grid::PutDot(terminal.machine(), column, 0, false);
      column = 0;
      terminal.PresentBytes();
    }
    Grid::MoveRight(terminal.machine(), column++, 0, false);
    bytes = terminal.PresentBytes();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["changed_cells"] = terminal.front().CellsDrawnLastPresent();
}
BENCHMARK(BM_TerminalBytesGridCursorMove)->Iterations(20)->Unit(benchmark::kMicrosecond);

// The same move when the caches hold nothing of it, as after a pause at the keyboard, when other
// programs have run: the present's cost is then mostly in fetching what it touches.
void BM_TerminalGridCursorMoveColdCaches(benchmark::State& state) {
  using Grid = host::EditorGridCells;
  BenchTerminal terminal;
  ShowEmptyGrid(terminal);
  std::vector<uint8_t> other(64 << 20);
  int column = 0;
  uint8_t round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (column == Grid::kColumns - 1) {
      Grid::PutDot(terminal.machine(), column, 0, false);
      column = 0;
      terminal.PresentBytes();
    }
    std::memset(other.data(), ++round, other.size());  // what other programs would have touched
    benchmark::ClobberMemory();
    state.ResumeTiming();
    Grid::MoveRight(terminal.machine(), column++, 0, false);
    terminal.PresentBytes();
  }
}
BENCHMARK(BM_TerminalGridCursorMoveColdCaches)->Iterations(400)->Unit(benchmark::kMicrosecond);

// Reverse in the editor: all 384 cells of a checkerboard grid turn. The goal is 900 bytes at most.
void BM_TerminalBytesWholeGridChange(benchmark::State& state) {
  using Grid = host::EditorGridCells;
  BenchTerminal terminal;
  ShowEmptyGrid(terminal);
  uint64_t bytes = 0;
  bool reversed = false;
  for (auto _ : state) {
    reversed = !reversed;
    Grid::DrawGrid(terminal.machine(), reversed);
    bytes = terminal.PresentBytes();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["changed_cells"] = terminal.front().CellsDrawnLastPresent();
}
BENCHMARK(BM_TerminalBytesWholeGridChange)->Iterations(20)->Unit(benchmark::kMicrosecond);

// The time of one full-screen present: the cell comparison, ncurses' update and its writes.
void BM_TerminalPresentFullScreen(benchmark::State& state) {
  BenchTerminal terminal;
  int seed = 0;
  for (auto _ : state) {
    terminal.FillScreen(seed++);
    terminal.front().Present(terminal.machine());
    benchmark::DoNotOptimize(terminal.BytesSent());
  }
}
BENCHMARK(BM_TerminalPresentFullScreen)->Unit(benchmark::kMicrosecond);

// Nothing changed: the present must cost next to nothing.
void BM_TerminalPresentUnchanged(benchmark::State& state) {
  BenchTerminal terminal;
  terminal.DrawTitleScreen();
  terminal.front().Present(terminal.machine());
  for (auto _ : state) terminal.front().Present(terminal.machine());
}
BENCHMARK(BM_TerminalPresentUnchanged)->Unit(benchmark::kNanosecond);

}  // namespace
