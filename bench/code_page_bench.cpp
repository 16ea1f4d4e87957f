// A code page by name: iconv's table byte by byte and the check against the DOS pages, the work
// a run with --codepage adds to its start-up.
#include <benchmark/benchmark.h>

#include <string>

#include "host/codepage/code_page_by_name.h"

namespace {

void BM_CodePageByName(benchmark::State& state, const char* name) {
  std::string error;
  for (auto _ : state) benchmark::DoNotOptimize(host::CodePageByName(name, error));
}
BENCHMARK_CAPTURE(BM_CodePageByName, CP437, "CP437");
BENCHMARK_CAPTURE(BM_CodePageByName, CP866, "CP866");
BENCHMARK_CAPTURE(BM_CodePageByName, KOI8R, "KOI8-R");

}  // namespace
