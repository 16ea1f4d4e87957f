// A Save into folders of 0, 100,000 and 1,000,000 other entries: the host folder's own steps
// (temporary file, write, flush, owner and mode, attributes, rename, folder flush) and the whole
// Save through drive C:, which also finds the DOS name in the folder. bench/save_scale.sh makes
// the folders (under $FENRO_SAVE_BENCH_DIR, as d0, d100000, d1000000) and reports the ratios.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "pc/host_dos_drive.h"
#include "pc/posix_folder/posix_host_folder.h"

namespace {

constexpr std::size_t kRecord = 12288;

std::string FolderOf(int64_t entries) {
  const char* root = std::getenv("FENRO_SAVE_BENCH_DIR");
  return std::string(root != nullptr ? root : "/tmp/fenro-save-scale") + "/d" +
         std::to_string(entries);
}

std::unique_ptr<pc::PosixHostFolder> Open(benchmark::State& state) {
  std::string error;
  auto folder = pc::PosixHostFolder::Open(FolderOf(state.range(0)), error);
  if (!folder) state.SkipWithError(("no folder " + FolderOf(state.range(0))).c_str());
  return folder;
}

// The steps a Save makes on the host folder, replacing saved.kdf.
void BM_SaveInFolder(benchmark::State& state) {
  auto folder = Open(state);
  if (!folder) return;
  const std::vector<uint8_t> font(kRecord, 0x55);
  for (auto _ : state) {
    pc::HostStat old;
    const bool replacing = folder->Stat("saved.kdf", old) == 0;
    int fd = -1;
    if (folder->CreateTemporary("", 0600, fd) != 0) std::abort();
    if (folder->Write(fd, font.data(), font.size()) != 0 || folder->Flush(fd) != 0) std::abort();
    if (replacing && pc::KeepOwnership(*folder, fd, old, "saved.kdf") != 0) std::abort();
    if (folder->Publish(fd, "saved.kdf") != 0) std::abort();
    folder->Close(fd);
    if (folder->SyncDirectory("") != 0) std::abort();
  }
}
BENCHMARK(BM_SaveInFolder)
    ->Arg(0)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// A whole Save through drive C:, the DOS name looked up in the folder first. The drive reads the
// folder once, as the editor has read it by its first Save; the Saves after it are timed.
void BM_SaveThroughDriveInFolder(benchmark::State& state) {
  auto folder = Open(state);
  if (!folder) return;
  pc::HostDosDrive drive(std::move(folder));
  const std::vector<uint8_t> font(kRecord, 0x55);
  auto save = [&] {
    int handle = -1;
    if (drive.Create("C:\\SAVED.KDF", handle) != pc::kDosOk) std::abort();
    drive.Write(handle, font.data(), font.size());
    if (drive.Close(handle) != pc::kDosOk) std::abort();
  };
  save();
  for (auto _ : state) save();
}
BENCHMARK(BM_SaveThroughDriveInFolder)
    ->Arg(0)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
