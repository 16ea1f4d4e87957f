// Parsing a key script of N keys written on one line against the same keys one a line: both
// should cost the same per key, however long the line.
#include <benchmark/benchmark.h>

#include <string>

#include "host/headless/key_script.h"

namespace {

// N cursor keys, each a name in angle brackets, with a line feed after every `perLine` keys.
std::string Script(long keys, long perLine) {
  std::string text;
  text.reserve(static_cast<std::size_t>(keys) * 8);
  for (long i = 1; i <= keys; ++i) {
    text += "<Right>";
    if (i % perLine == 0) text += '\n';
  }
  return text;
}

void Parse(benchmark::State& state, long perLine) {
  const long keys = state.range(0);
  const std::string text = Script(keys, perLine == 0 ? keys : perLine);
  host::KeyScript script;
  std::string error;
  for (auto _ : state) {
    if (!host::ParseKeyScript(text, script, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(script.events.data());
  }
  state.SetItemsProcessed(state.iterations() * keys);
}

void BM_KeyScriptOneLine(benchmark::State& state) {
  Parse(state, 0);
}
void BM_KeyScriptOneALine(benchmark::State& state) {
  Parse(state, 1);
}

BENCHMARK(BM_KeyScriptOneLine)->Arg(400000)->Arg(800000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyScriptOneALine)->Arg(400000)->Arg(800000)->Unit(benchmark::kMillisecond);

}  // namespace
