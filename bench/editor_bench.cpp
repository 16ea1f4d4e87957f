// Throughput of the whole editor, headless: a long key script of grid moves, dot flips and glyph
// commands runs from the title screen to a confirmed Quit, in keys per second. A second variant
// also presents every screen through the real terminal front-end (xterm-256color) to a discarded
// output, so the cost of drawing for a person is included.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/program_state.h"
#include "app/startup.h"
#include "host/headless/headless_front_end.h"
#include "host/headless/key_script.h"
#include "host/terminal/terminal_front_end.h"
#include "pc/machine.h"
#include "screen/console.h"
#include "terminal_file.h"

namespace {

std::string Repeat(const std::string& keys, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += keys;
  return all;
}

// One glyph's worth of editing, then on to the next code: Tab to the grid, walk and flip dots,
// run the glyph commands, copy "A", store with Tab and step on with Right.
std::string GlyphSession() {
  return "<Tab>" + Repeat("<Right><Space><Down><Space>", 8) +
         Repeat("<PgUp><Enter><End><Space>", 4) + "RMPDIMU" + Repeat("<Home>", 5) + "CAED" +
         "<Tab><Right>";
}

// The title screen's key, Esc for the start's font prompt, the editing, then Quit, Yes, No.
host::KeyScript EditorScript(int glyphs) {
  host::KeyScript script;
  std::string error;
  if (!host::ParseKeyScript("x<Esc>" + Repeat(GlyphSession(), glyphs) + "QYN", script, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::abort();
  }
  return script;
}

double PeakRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss);
}

// Runs the program once on a fresh machine; returns its exit code.
int RunOnce(pc::FrontEnd& front, pc::Machine& machine) {
  machine.SetFrontEnd(&front);
  fenro::UseMachine(&machine);
  fenro::ResetProgramState();
  int code = -1;
  try {
    fenro::MainSequence();
  } catch (const pc::ProgramExit& exit) {
    code = exit.code;
  }
  fenro::UseMachine(nullptr);
  return code;
}

void SetCounters(benchmark::State& state, std::size_t keys) {
  state.counters["keys_per_second"] =
      benchmark::Counter(static_cast<double>(keys) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["keys_per_run"] = static_cast<double>(keys);
  state.counters["peak_rss_KiB"] = PeakRssKiB();
}

void BM_EditorHeadless(benchmark::State& state) {
  const host::KeyScript script = EditorScript(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    pc::Machine machine(pc::Machine::Options{});
    host::HeadlessFrontEnd front(script, nullptr);
    if (RunOnce(front, machine) != 0) state.SkipWithError("the editor did not end with Quit");
  }
  SetCounters(state, script.events.size());
}
BENCHMARK(BM_EditorHeadless)->Arg(100)->Unit(benchmark::kMillisecond);

// Keys from the script, but every wait first presents through the terminal front-end.
class PresentingFrontEnd : public pc::FrontEnd {
 public:
  PresentingFrontEnd(host::KeyScript script, host::TerminalFrontEnd& terminal)
      : keys_(std::move(script), nullptr), terminal_(terminal) {}
  void WaitForKey(pc::Machine& machine) override {
    terminal_.Present(machine);
    keys_.WaitForKey(machine);
  }
  void Sleep(pc::Machine& machine, int ms) override {
    terminal_.Present(machine);
    keys_.Sleep(machine, ms);
  }
  void Finish(pc::Machine& machine) override { terminal_.Present(machine); }

 private:
  host::HeadlessFrontEnd keys_;
  host::TerminalFrontEnd& terminal_;
};

void BM_EditorThroughTerminal(benchmark::State& state) {
  std::setlocale(LC_ALL, "C.UTF-8");
  setenv("TERM", "xterm-256color", 1);
  setenv("COLUMNS", "80", 1);
  setenv("LINES", "25", 1);
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  FILE* in = fdopen(fds[0], "r");
  TerminalFile out;
  std::string error;
  auto terminal = host::TerminalFrontEnd::Open(in, out.file(), host::TerminalOptions{}, error);
  if (!terminal) {
    state.SkipWithError(error.c_str());
  } else {
    const host::KeyScript script = EditorScript(static_cast<int>(state.range(0)));
    const uint64_t bytesBefore = out.Bytes();
    for (auto _ : state) {
      pc::Machine machine(pc::Machine::Options{});
      PresentingFrontEnd front(script, *terminal);
      if (RunOnce(front, machine) != 0) state.SkipWithError("the editor did not end with Quit");
    }
    const uint64_t bytes = out.Bytes() - bytesBefore;
    SetCounters(state, script.events.size());
    state.counters["terminal_bytes_per_key"] =
        static_cast<double>(bytes) /
        (static_cast<double>(script.events.size()) * static_cast<double>(state.iterations()));
    terminal.reset();
  }
  std::fclose(in);
  close(fds[1]);
}
BENCHMARK(BM_EditorThroughTerminal)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
