// Drive C: on a real folder of 100,000 files and 1,000 subdirectories: listing it with find first
// and next (mask 13h, as the directory scan asks) against reading it once with readdir (what
// `ls -f` does), and a save through the drive against a plain write, fsync and close.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pc/host_dos_drive.h"
#include "pc/posix_folder/open_host_drive.h"

namespace {

constexpr int kFiles = 100000;
constexpr int kFolders = 1000;
constexpr std::size_t kRecord = 12288;

double PeakRssMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The folder, made once per run and removed at exit. Half the files have 8.3 names in lower case,
// half long names that need aliases.
class BigFolder {
 public:
  static BigFolder& Get() {
    static BigFolder folder;
    return folder;
  }
  const std::string& Root() const { return root_; }
  std::string Big() const { return root_ + "/big"; }
  double RssBeforeMiB() const { return rssBefore_; }

 private:
  BigFolder() {
    rssBefore_ = PeakRssMiB();
    char pattern[] = "/tmp/fenro-dos-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    root_ = pattern;
    const std::string big = Big();
    mkdir(big.c_str(), 0755);
    char name[64];
    for (int i = 0; i < kFiles; ++i) {
      if (i % 2 == 0) {
        std::snprintf(name, sizeof name, "/f%07d.kdf", i);
      } else {
        std::snprintf(name, sizeof name, "/long font name %06d.kdf", i);
      }
      const int fd = open((big + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (fd < 0) std::abort();
      close(fd);
    }
    for (int i = 0; i < kFolders; ++i) {
      std::snprintf(name, sizeof name, "/dir%04d", i);
      mkdir((big + name).c_str(), 0755);
    }
    // An hour old, as a folder a user opens usually is.
    timespec old[2];
    clock_gettime(CLOCK_REALTIME, &old[0]);
    old[0].tv_sec -= 3600;
    old[1] = old[0];
    utimensat(AT_FDCWD, big.c_str(), old, 0);
  }
  ~BigFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  std::string root_;
  double rssBefore_ = 0;
};

std::unique_ptr<pc::DosDrive> OpenDrive() {
  std::string error;
  auto drive = pc::OpenHostDrive(BigFolder::Get().Root(), error);
  if (!drive) std::abort();
  return drive;
}

int64_t ListAll(pc::DosDrive& drive, const std::string& pattern) {
  pc::DiskTransferArea dta;
  int64_t count = 0;
  for (int code = drive.FindFirst(pattern, 0x13, dta); code == pc::kDosOk;
       code = drive.FindNext(dta)) {
    ++count;
  }
  return count;
}

void Report(benchmark::State& state, int64_t entries) {
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["entries_per_s"] = benchmark::Counter(
      static_cast<double>(entries), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_rss_MiB"] = PeakRssMiB();
  state.counters["rss_before_MiB"] = BigFolder::Get().RssBeforeMiB();
}

// Reading the folder once: the `ls -f` of it.
void BM_ReaddirOnce(benchmark::State& state) {
  const std::string big = BigFolder::Get().Big();
  int64_t entries = 0;
  for (auto _ : state) {
    DIR* dir = opendir(big.c_str());
    entries = 0;
    while (readdir(dir) != nullptr) ++entries;
    closedir(dir);
    benchmark::DoNotOptimize(entries);
  }
  Report(state, entries);
}
BENCHMARK(BM_ReaddirOnce)->Unit(benchmark::kMillisecond);

// A fresh drive each time: the folder is read, sorted and given its aliases, then every entry is
// found (each one stat'ed for its attribute, time and size).
void BM_FindAllColdDrive(benchmark::State& state) {
  BigFolder::Get();  // made before the clock runs, also when this benchmark runs alone
  int64_t entries = 0;
  for (auto _ : state) {
    auto drive = OpenDrive();
    entries = ListAll(*drive, "C:\\BIG\\*.*");
  }
  Report(state, entries);
}
BENCHMARK(BM_FindAllColdDrive)->Unit(benchmark::kMillisecond);

// The folder's table kept from the last listing: one stat of the folder, then the entries.
void BM_FindAllWarmDrive(benchmark::State& state) {
  auto drive = OpenDrive();
  int64_t entries = ListAll(*drive, "C:\\BIG\\*.*");
  for (auto _ : state) entries = ListAll(*drive, "C:\\BIG\\*.*");
  Report(state, entries);
}
BENCHMARK(BM_FindAllWarmDrive)->Unit(benchmark::kMillisecond);

// What the file picker does: directories with "*" (the files left out unseen), then "*.KD?",
// until 200 names are held.
void BM_PickerScanColdDrive(benchmark::State& state) {
  BigFolder::Get();
  int64_t entries = 0;
  for (auto _ : state) {
    auto drive = OpenDrive();
    entries = 0;
    pc::DiskTransferArea dta;
    for (int code = drive->FindFirstDirectory("C:\\BIG\\*", 0x13, dta);
         code == pc::kDosOk && entries < 200; code = drive->FindNext(dta)) {
      if (dta.Attribute() == pc::kAttrDirectory) ++entries;
    }
    for (int code = drive->FindFirst("C:\\BIG\\*.KD?", 0x13, dta);
         code == pc::kDosOk && entries < 200; code = drive->FindNext(dta)) {
      ++entries;
    }
  }
  Report(state, entries);
}
BENCHMARK(BM_PickerScanColdDrive)->Unit(benchmark::kMillisecond);

// Looking up one name in the big folder with its table kept.
void BM_OpenOneFileWarmDrive(benchmark::State& state) {
  auto drive = OpenDrive();
  for (auto _ : state) {
    int handle = -1;
    if (drive->OpenRead("C:\\BIG\\LONGFO~9.KDF", handle) != pc::kDosOk) std::abort();
    drive->Close(handle);
  }
}
BENCHMARK(BM_OpenOneFileWarmDrive)->Unit(benchmark::kMicrosecond);

// A save: create, one record, close (flush, rename over the old file, flush the folder).
void BM_SaveThroughDrive(benchmark::State& state) {
  auto drive = OpenDrive();
  const std::vector<uint8_t> font(kRecord, 0x55);
  for (auto _ : state) {
    int handle = -1;
    if (drive->Create("C:\\SAVED.KDF", handle) != pc::kDosOk) std::abort();
    drive->Write(handle, font.data(), font.size());
    if (drive->Close(handle) != pc::kDosOk) std::abort();
  }
}
BENCHMARK(BM_SaveThroughDrive)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same bytes written in place: open with truncation, write, fsync, close.
void BM_PlainWriteFsync(benchmark::State& state) {
  const std::string path = BigFolder::Get().Root() + "/plain.kdf";
  const std::vector<uint8_t> font(kRecord, 0x55);
  for (auto _ : state) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (write(fd, font.data(), font.size()) != static_cast<ssize_t>(font.size())) std::abort();
    fsync(fd);
    close(fd);
  }
}
BENCHMARK(BM_PlainWriteFsync)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
