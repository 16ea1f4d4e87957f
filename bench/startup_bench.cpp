// Start-up time: from a fresh machine to the title screen's key wait in process, and a whole
// headless run of the fenro command with a one-key script.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/program_state.h"
#include "app/startup.h"
#include "pc/front_end.h"
#include "pc/machine.h"
#include "screen/console.h"

namespace {

// Ends the run at the first key wait, after presenting nothing: the time measured is the
// program's own work up to the title screen.
class StopAtFirstKey : public pc::FrontEnd {
 public:
  void WaitForKey(pc::Machine&) override { throw pc::ProgramExit{0}; }
  void Sleep(pc::Machine&, int) override {}
};

void BM_StartToTitleScreen(benchmark::State& state) {
  StopAtFirstKey front;
  for (auto _ : state) {
    pc::Machine machine(pc::Machine::Options{});
    machine.SetFrontEnd(&front);
    fenro::UseMachine(&machine);
    fenro::ResetProgramState();
    try {
      fenro::MainSequence();
    } catch (const pc::ProgramExit&) {
    }
    benchmark::DoNotOptimize(machine.DisplayGeneration());
    fenro::UseMachine(nullptr);
  }
}
BENCHMARK(BM_StartToTitleScreen)->Unit(benchmark::kMicrosecond);

// The fenro binary: FENRO_BINARY in the environment, else "fenro" in the build folder above
// this benchmark's own folder.
std::string FenroBinary() {
  if (const char* given = std::getenv("FENRO_BINARY")) return given;
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return (self.parent_path().parent_path() / "fenro").string();
}

// Runs fenro headless with a one-key script and waits for it; returns false if it did not run.
bool RunHeadless(const std::string& binary, const std::string& keys, const std::string& root) {
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execl(binary.c_str(), binary.c_str(), "--root", root.c_str(), "--keys", keys.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) < 0) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) != 127;
}

void BM_HeadlessRunOneKey(benchmark::State& state) {
  std::string binary = FenroBinary();
  // An empty drive C:, so the run does not depend on the folder the benchmark starts in.
  char root[] = "/tmp/fenro_bench_XXXXXX";
  if (!mkdtemp(root)) {
    state.SkipWithError("cannot create a folder");
    return;
  }
  std::string keys = std::string(root) + "/keys.txt";
  int fd = open(keys.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) {
    state.SkipWithError("cannot create the key script");
    return;
  }
  // One key: it leaves the title screen; the run ends when the editor waits for the next.
  if (write(fd, "x", 1) != 1) state.SkipWithError("cannot write the key script");
  close(fd);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (!RunHeadless(binary, keys, root)) {
      state.SkipWithError(("cannot run " + binary).c_str());
      break;
    }
    auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
    state.SetIterationTime(elapsed.count());
  }
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_HeadlessRunOneKey)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
