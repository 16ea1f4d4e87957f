#include "pc/folder_runs.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include "pc/byte_order.h"

namespace pc {
namespace {

// Small enough that the chunk being filled, the one waiting and the one being sorted take a few
// megabytes; large enough that a million names make 16 runs. The first chunk is larger, so a
// folder of up to 131,072 names is one run, sorted once it is read, with nothing to merge.
constexpr std::size_t kChunkNames = 1 << 16;
constexpr std::size_t kFirstChunkNames = 1 << 17;

struct Chunk {
  std::string names;  // end to end
  std::vector<uint32_t> starts;
  std::vector<HostEntryType> types;
};

// False when the run would pass what it holds.
bool SortChunk(const Chunk& chunk, FolderRun& run) {
  const std::size_t count = chunk.starts.size();
  std::vector<std::string_view> views(count);
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t end = k + 1 < count ? chunk.starts[k + 1] : chunk.names.size();
    views[k] = std::string_view(chunk.names.data() + chunk.starts[k], end - chunk.starts[k]);
  }
  run.types.reserve(count);
  bool fits = true;
  // In sorted order the names are read from all over the chunk, so each would miss the cache:
  // their places and then their bytes are fetched a few names ahead.
  constexpr std::size_t kViewsAhead = 16;
  constexpr std::size_t kBytesAhead = 8;
  const std::vector<uint32_t> order = ByteOrder(views);
  for (std::size_t k = 0; k < count; ++k) {
    if (k + kViewsAhead < count) __builtin_prefetch(&views[order[k + kViewsAhead]]);
    if (k + kBytesAhead < count) __builtin_prefetch(views[order[k + kBytesAhead]].data());
    const uint32_t at = order[k];
    fits = run.names.Append(views[at]) && fits;
    run.types.push_back(chunk.types[at]);
  }
  run.names.ShrinkToFit();
  return fits;
}

// Sorts the chunks handed to it, one at a time, on a thread of its own; the reader waits only
// when it has filled another chunk before the last one was taken.
class ChunkSorter {
 public:
  explicit ChunkSorter(std::vector<FolderRun>& runs) : runs_(runs) {}
  ~ChunkSorter() { Finish(); }
  ChunkSorter(const ChunkSorter&) = delete;
  ChunkSorter& operator=(const ChunkSorter&) = delete;

  void Hand(Chunk&& chunk) {
    if (!thread_.joinable() && !alone_) {
      try {
        thread_ = std::thread([this] { Work(); });
      } catch (const std::system_error&) {
        alone_ = true;  // no thread to be had: the chunks are sorted as they fill
      }
    }
    if (alone_) {
      FolderRun run;
      fits_ = SortChunk(chunk, run) && fits_;
      runs_.push_back(std::move(run));
      return;
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !waiting_; });
    waiting_ = std::move(chunk);
    changed_.notify_all();
  }
  // Waits for every chunk handed over; false when one did not fit its run.
  bool Finish() {
    if (thread_.joinable()) {
      {
        std::lock_guard lock(mutex_);
        done_ = true;
      }
      changed_.notify_all();
      thread_.join();
    }
    return fits_;
  }

 private:
  void Work() {
    for (;;) {
      Chunk chunk;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return waiting_.has_value() || done_; });
        if (!waiting_) return;
        chunk = std::move(*waiting_);
        waiting_.reset();
      }
      changed_.notify_all();
      FolderRun run;
      const bool fits = SortChunk(chunk, run);
      std::lock_guard lock(mutex_);
      fits_ = fits_ && fits;
      runs_.push_back(std::move(run));
    }
  }

  std::vector<FolderRun>& runs_;  // guarded by mutex_ while the thread runs
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Chunk> waiting_;
  bool done_ = false;
  bool fits_ = true;
  bool alone_ = false;
  std::thread thread_;
};

}  // namespace

int ReadFolderRuns(HostFolder& folder, const std::string& dir, std::vector<FolderRun>& runs) {
  runs.clear();
  ChunkSorter sorter(runs);
  Chunk chunk;
  bool handed = false;  // a chunk went to the sorter
  const int error = folder.VisitDirectory(dir, [&](std::string_view name, HostEntryType type) {
    // Names longer than a POSIX file system allows do not come from one.
    if (name.empty() || name[0] == '.' || name.size() > FrontCodedNames::kMaxName) return;
    chunk.starts.push_back(static_cast<uint32_t>(chunk.names.size()));
    chunk.names.append(name);
    chunk.types.push_back(type);
    if (chunk.starts.size() == (handed ? kChunkNames : kFirstChunkNames)) {
      handed = true;
      sorter.Hand(std::move(chunk));
      chunk = Chunk();
    }
  });
  bool fits = sorter.Finish();
#if defined(__GLIBC__)
  // The sorting thread's allocator keeps what the chunks it sorted freed, apart from the reading
  // thread's: give it back before the runs are merged, or a large folder costs both.
  if (handed) malloc_trim(0);
#endif
  if (error != 0) return error;
  // The last chunk, or a small folder's only one, is sorted here: no thread for a small folder.
  if (!chunk.starts.empty()) {
    FolderRun& run = runs.emplace_back();
    fits = SortChunk(chunk, run) && fits;
  }
  return fits ? 0 : EOVERFLOW;
}

}  // namespace pc
