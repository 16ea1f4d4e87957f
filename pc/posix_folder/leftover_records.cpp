/*
 * Keeps each record as one small text file whose descriptor stays open and locked while its writer
 * holds it, so the lock alone tells a live record from an abandoned one. Keep writes a record and
 * returns that descriptor as the id which Rewrite and Drop look up in kept_. Sweep and FindLinks
 * both go through Visit, which locks, reads and parses every free record and lets a callback
 * decide whether its file goes. Format and Parse must change together, because Visit deletes what
 * Parse refuses.
 */
#include "pc/posix_folder/leftover_records.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace pc {
namespace {

constexpr std::string_view kHeader = "fenro leftover 1\n";
// This header announces a list of paths before the part both forms share, so Parse knows from the
// first line which form follows.
constexpr std::string_view kLinksHeader = "fenro links 1\n";
// A record is made under a name of this start and renamed once written and locked, so a sweep
// never takes one half-made for a killed Save's; one a kill left so is removed when it is old.
constexpr const char* kUnfinished = ".new-";
// Counted from the file's last write: at 60 seconds an unfinished record still stays, at 61 it
// goes.
constexpr int64_t kUnfinishedAgeSeconds = 60;

// Takes a decimal number and the end character after it off the front of text. A number that
// overflows 64 bits, or one with nothing after it, fails and leaves text as it was.
bool ReadNumber(std::string_view& text, uint64_t& value, char end) {
  const char* first = text.data();
  const char* last = first + text.size();
  const auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || ptr == last || *ptr != end) return false;
  text.remove_prefix(static_cast<std::size_t>(ptr - first) + 1);
  return true;
}

std::string RandomName() {
  unsigned char bytes[8] = {};
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // Only uniqueness matters here: the folder is the user's own.
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The process id fills the upper half and the nanoseconds, below 2^30, the lower, so two
    // processes asking at the same instant still get different names.
    const uint64_t mixed = static_cast<uint64_t>(now.tv_nsec) ^
                           (static_cast<uint64_t>(getpid()) << 32) ^
                           static_cast<uint64_t>(now.tv_sec);
    std::memcpy(bytes, &mixed, sizeof bytes);
  }
  // Eight bytes give 16 hex digits and a final null; each snprintf writes two digits and a null
  // that the next one overwrites.
  char name[17];
  for (int i = 0; i < 8; ++i) std::snprintf(name + 2 * i, 3, "%02x", bytes[i]);
  return name;
}

// Empties the file before writing from offset 0, so a shorter record leaves no tail of a longer
// one. A kill midway leaves a cut-off text, which Parse refuses.
bool WriteAll(int fd, const std::string& text) {
  if (ftruncate(fd, 0) != 0) return false;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Makes every missing folder of path, each for the user alone.
bool MakeFolders(const std::string& path) {
  // The search starts at 1 to pass over the leading slash: "/a/b" makes "/a", then "/a/b".
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

}  // namespace

// Inodes 7 and 9 under the name "n", in folder 5 of device 2 and without links, give the header,
// then "2 5", "n" and "7 9 " on lines of their own. Every inode, the last included, is followed by
// a space, which Parse relies on.
std::string LeftoverRecord::Format() const {
  std::string text(links.empty() ? kHeader : kLinksHeader);
  for (const Link& link : links) text += std::to_string(link.inode) + " " + link.path + "\n";
  if (!links.empty()) text += "\n";
  text += std::to_string(folderDevice) + " " + std::to_string(folderInode) + "\n" + name + "\n";
  for (uint64_t inode : inodes) text += std::to_string(inode) + " ";
  text += "\n";
  return text;
}

bool LeftoverRecord::Parse(std::string_view text, LeftoverRecord& record) {
  record = LeftoverRecord();
  if (text.substr(0, kLinksHeader.size()) == kLinksHeader) {
    // The paths, one a line, up to an empty line.
    text.remove_prefix(kLinksHeader.size());
    // An empty line, where end is 0, closes the list; text that runs out before it is refused.
    for (std::size_t end = text.find('\n'); end != 0; end = text.find('\n')) {
      if (end == std::string_view::npos) return false;
      Link link;
      if (!ReadNumber(text, link.inode, ' ')) return false;
      const std::size_t pathEnd = text.find('\n');
      if (pathEnd == std::string_view::npos) return false;
      link.path = std::string(text.substr(0, pathEnd));
      if (link.path.empty()) return false;
      record.links.push_back(std::move(link));
      text.remove_prefix(pathEnd + 1);
    }
    text.remove_prefix(1);
    if (record.links.empty()) return false;
  } else if (text.substr(0, kHeader.size()) == kHeader) {
    text.remove_prefix(kHeader.size());
  } else {
    return false;
  }
  if (!ReadNumber(text, record.folderDevice, ' ') || !ReadNumber(text, record.folderInode, '\n')) {
    return false;
  }
  const std::size_t end = text.find('\n');
  // Only a record with links may have an empty name.
  if (end == std::string_view::npos || (end == 0 && record.links.empty())) return false;
  record.name = std::string(text.substr(0, end));
  text.remove_prefix(end + 1);
  while (!text.empty() && text.front() != '\n') {
    uint64_t inode = 0;
    if (!ReadNumber(text, inode, ' ')) return false;
    record.inodes.push_back(inode);
  }
  // Just the last line's newline may be left: less means the record was cut off, more that it is
  // not in this form.
  return text == "\n";
}

LeftoverRecords::~LeftoverRecords() {
  // A process that ends with records still held lets the next Save sweep them.
  for (const auto& [fd, name] : kept_) close(fd);
}

// A variable that is unset or not an absolute path is passed over; with neither usable, the empty
// result makes OpenFolder fail and no records are kept.
std::string LeftoverRecords::UserFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/fenro/saves";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/fenro/saves";
  return "";
}

// Only Keep asks for the folder to be created; for the other callers a missing folder just means
// there are no records.
int LeftoverRecords::OpenFolder(bool create) {
  if (folder_.empty()) return -1;
  if (create && !MakeFolders(folder_)) return -1;
  return open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

int LeftoverRecords::Keep(const LeftoverRecord& record) {
  const int dirFd = OpenFolder(true);
  if (dirFd < 0) return -1;
  const std::string name = RandomName();
  const std::string unfinished = kUnfinished + name;
  int fd =
      openat(dirFd, unfinished.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  // The lock and the full text must come before the rename, since under its final name a record
  // that is unlocked or incomplete would be taken by the next Visit.
  if (fd >= 0 && (flock(fd, LOCK_EX | LOCK_NB) != 0 || !WriteAll(fd, record.Format()) ||
                  renameat(dirFd, unfinished.c_str(), dirFd, name.c_str()) != 0)) {
    unlinkat(dirFd, unfinished.c_str(), 0);
    close(fd);
    fd = -1;
  }
  close(dirFd);
  if (fd >= 0) kept_[fd] = name;
  return fd;
}

void LeftoverRecords::Rewrite(int id, const LeftoverRecord& record) {
  if (kept_.count(id) != 0) WriteAll(id, record.Format());
}

// An id that is not held, -1 included, does nothing, so callers need not check whether Keep
// succeeded.
void LeftoverRecords::Drop(int id) {
  auto it = kept_.find(id);
  if (it == kept_.end()) return;
  // Removed while still locked, so no sweep takes it meanwhile for a killed Save's.
  const int dirFd = OpenFolder(false);
  if (dirFd >= 0) {
    unlinkat(dirFd, it->second.c_str(), 0);
    close(dirFd);
  }
  close(id);
  kept_.erase(it);
}

// Records with links are left for FindLinks. The others go once remove returns, whether or not it
// could delete anything; a kill before that leaves the record for another sweep.
void LeftoverRecords::Sweep(uint64_t folderDevice, uint64_t folderInode, const Remover& remove) {
  Visit([&](const LeftoverRecord& record, const char*) {
    if (!record.links.empty() || record.folderDevice != folderDevice ||
        record.folderInode != folderInode) {
      return false;
    }
    remove(record);
    return true;
  });
}

bool LeftoverRecords::FindLinks(uint64_t rootDevice, uint64_t rootInode, uint64_t inode,
                                LeftoverRecord& record, std::string& id) {
  bool found = false;
  // Returning false keeps every readable record, the match too, until Remove is called with its
  // id.
  Visit([&](const LeftoverRecord& seen, const char* seenId) {
    if (!found && !seen.links.empty() && seen.folderDevice == rootDevice &&
        seen.folderInode == rootInode &&
        std::find(seen.inodes.begin(), seen.inodes.end(), inode) != seen.inodes.end()) {
      record = seen;
      id = seenId;
      found = true;
    }
    return false;
  });
  return found;
}

void LeftoverRecords::Remove(const std::string& id) {
  const int dirFd = OpenFolder(false);
  // An id is a bare file name; one with a slash could lead out of the folder.
  if (dirFd < 0 || id.empty() || id.find('/') != std::string::npos) {
    if (dirFd >= 0) close(dirFd);
    return;
  }
  const int fd = openat(dirFd, id.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) unlinkat(dirFd, id.c_str(), 0);
  if (fd >= 0) close(fd);
  close(dirFd);
}

// The lock belongs to each separate open of a file, so records this same process holds are skipped
// as well.
void LeftoverRecords::Visit(
    const std::function<bool(const LeftoverRecord&, const char* id)>& take) {
  const int dirFd = OpenFolder(false);
  if (dirFd < 0) return;
  // From here the stream owns dirFd, and closedir closes it.
  DIR* stream = fdopendir(dirFd);
  if (stream == nullptr) {
    close(dirFd);
    return;
  }
  // One buffer for every record, left unfilled: a record is a few lines, and zeroing the whole
  // buffer for each would touch all its pages on every save and conversion.
  constexpr std::size_t kRecordBufferBytes = 64 * 1024;
  const std::unique_ptr<char[]> text(new char[kRecordBufferBytes]);
  while (const dirent* entry = readdir(stream)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    const int fd = openat(dirfd(stream), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    // Held: its Save runs. Gone meanwhile: its Save dropped it, or another sweep took it.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &st) != 0 || st.st_nlink == 0 ||
        !S_ISREG(st.st_mode)) {
      close(fd);
      continue;
    }
    if (std::strncmp(name, kUnfinished, std::strlen(kUnfinished)) == 0) {
      if (time(nullptr) - st.st_mtim.tv_sec > kUnfinishedAgeSeconds) {
        unlinkat(dirfd(stream), name, 0);
      }
      close(fd);
      continue;
    }
    const ssize_t n = pread(fd, text.get(), kRecordBufferBytes, 0);
    LeftoverRecord record;
    const bool whole =
        n > 0 &&
        LeftoverRecord::Parse(std::string_view(text.get(), static_cast<std::size_t>(n)), record);
    // The file is unlinked before its descriptor is closed, so the lock covers both take and the
    // removal, and no second sweep handles the same record.
    if (!whole || take(record, name)) unlinkat(dirfd(stream), name, 0);
    close(fd);
  }
  closedir(stream);
}

}  // namespace pc
