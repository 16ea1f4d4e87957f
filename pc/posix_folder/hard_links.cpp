// Hard links: the search for a file's other names beneath the root, each given the new file in
// one swap that checks what came out, and the record that lets the next save mend what a kill
// left split.
#include "pc/posix_folder/posix_host_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <set>

#include "pc/posix_folder/host_files.h"

namespace pc {
namespace {

// How many entries a search for a file's other names looks at before it gives up.
constexpr std::size_t kMaxNamesLooked = 100000;

}  // namespace

int PosixHostFolder::LinkHidden(int fd, const Temporary& t, int dirFd, uint64_t swappedOut,
                                std::string& hidden, int& record) {
  record = -1;
  struct stat mine, folder;
  if (fstat(fd, &mine) != 0 || fstat(dirFd, &folder) != 0) return errno;
  // Where no mark tells the file for a save's own, and where the name is to hold the old file
  // swapped out, the name is one nobody can guess, recorded before the file gets it; so is it
  // where the fixed names are taken.
  LeftoverRecord made{folder.st_dev, folder.st_ino, "", {mine.st_ino}, {}};
  if (swappedOut != 0) made.inodes.push_back(swappedOut);
  const int fixedNames = !t.marked || swappedOut != 0 ? 0 : kHiddenNames;
  for (int attempt = 0; attempt < fixedNames + kRandomTries; ++attempt) {
    hidden = attempt < fixedNames ? HiddenName(attempt) : RandomHiddenName();
    if (attempt >= fixedNames) {
      made.name = hidden;
      if (record < 0) {
        record = records_.Keep(made);
      } else {
        records_.Rewrite(record, made);
      }
    }
    // Through the descriptor where the host allows it: a name the file had may meanwhile
    // belong to another save's file.
    int linked = -1;
    if (ThroughProc()) {
      const std::string self = "/proc/self/fd/" + std::to_string(fd);
      linked = System(
          [&] { return linkat(AT_FDCWD, self.c_str(), dirFd, hidden.c_str(), AT_SYMLINK_FOLLOW); });
    } else if (!t.name.empty()) {
      linked = System([&] { return linkat(t.dirFd, t.name.c_str(), dirFd, hidden.c_str(), 0); });
    } else {
      errno = ENOENT;
    }
    if (linked == 0) {
      // Linked by name, it is the file only if nobody put another under that name meanwhile.
      struct stat named;
      if (fstatat(dirFd, hidden.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
          SameFile(mine, named)) {
        return 0;
      }
      unlinkat(dirFd, hidden.c_str(), 0);
      records_.Drop(record);
      record = -1;
      return EAGAIN;
    }
    if (errno != EEXIST) break;
  }
  const int error = errno == EEXIST ? EBUSY : errno;
  records_.Drop(record);
  record = -1;
  return error;
}

void PosixHostFolder::RecordLinksToReplace(int fd, const std::vector<std::string>& names,
                                           const HostStat& old) {
  auto it = temporaries_.find(fd);
  struct stat mine, root;
  if (it == temporaries_.end() || names.empty() || fstat(fd, &mine) != 0 ||
      fstat(rootFd_, &root) != 0) {
    return;
  }
  LeftoverRecord record{root.st_dev, root.st_ino, "", {mine.st_ino, old.inode}, {}};
  for (const std::string& name : names) {
    const auto mended = mending_.find(name);
    record.links.push_back({name, mended != mending_.end() ? mended->second : old.inode});
  }
  records_.Drop(it->second.linksRecord);
  it->second.linksRecord = records_.Keep(record);
  // This record holds the names the killed save's told, if any.
  if (it->second.linksRecord >= 0 && !mendingRecord_.empty()) records_.Remove(mendingRecord_);
  mendingRecord_.clear();
}

int PosixHostFolder::NamesLeftOfReplaced(int fd, uint64_t& names) {
  names = 0;
  auto it = temporaries_.find(fd);
  if (it == temporaries_.end() || it->second.replacedFd < 0) return 0;
  struct stat st;
  if (fstat(it->second.replacedFd, &st) != 0) return errno;
  if (S_ISREG(st.st_mode)) names = st.st_nlink;
  return 0;
}

int PosixHostFolder::ReplaceIfUnchanged(int fd, const std::string& path, const HostStat& old) {
  auto it = temporaries_.find(fd);
  if (it == temporaries_.end() || it->second.hidden || it->second.name.empty()) return EBADF;
  Temporary& t = it->second;
  int dirFd = -1;
  std::string name;
  if (int error = OpenParent(path, dirFd, name)) return error;
  int record = -1;
  auto finish = [&](int error) {
    records_.Drop(record);
    close(dirFd);
    return error;
  };
  // The swap puts the new file under the name and what the name held under the hidden one, in
  // one step; only then is it known what that was. Should a kill come before the hidden name is
  // gone, its record lets a later save remove it.
  const auto mended = mending_.find(path);
  const uint64_t oldInode = mended != mending_.end() ? mended->second : old.inode;
  std::string hidden;
  if (int error = LinkHidden(fd, t, dirFd, oldInode, hidden, record)) return finish(error);
  if (System([&] {
        return renameat2(dirFd, hidden.c_str(), dirFd, name.c_str(), RENAME_EXCHANGE);
      }) != 0) {
    const int error = errno == ENOENT ? ESTALE : errno;
    unlinkat(dirFd, hidden.c_str(), 0);
    return finish(error);
  }
  Checkpoint();
  struct stat out;
  const bool wasOld = fstatat(dirFd, hidden.c_str(), &out, AT_SYMLINK_NOFOLLOW) == 0 &&
                      S_ISREG(out.st_mode) && out.st_dev == old.device && out.st_ino == oldInode;
  if (wasOld) {
    unlinkat(dirFd, hidden.c_str(), 0);
    return finish(0);
  }
  // Another file was there: it goes back under its name, and the new file's hidden name goes.
  renameat2(dirFd, hidden.c_str(), dirFd, name.c_str(), RENAME_EXCHANGE);
  struct stat mine, back;
  if (fstat(fd, &mine) == 0 && fstatat(dirFd, hidden.c_str(), &back, AT_SYMLINK_NOFOLLOW) == 0 &&
      SameFile(back, mine)) {
    unlinkat(dirFd, hidden.c_str(), 0);
  }
  return finish(ESTALE);
}

int PosixHostFolder::FindHardLinks(const std::string& path, std::vector<std::string>& names,
                                   bool& complete, std::vector<std::string>* leftoversIn) {
  names.clear();
  complete = true;
  int fd = -1;
  if (int error = OpenBeneath(path, O_PATH, 0, fd)) return error;
  struct stat file;
  if (fstat(fd, &file) != 0) {
    const int error = errno;
    close(fd);
    return error;
  }
  std::string self;
  if (int error = ResolveLink(path, self)) {
    close(fd);
    return error;
  }
  MendingNames(file, self, names);
  if (file.st_nlink <= 1) {
    close(fd);
    AddMendingNames(names);
    return 0;
  }
  // Hard links share the file system, so the search never enters another one, nor a link. The
  // file's own folder comes first, then the root's tree; each folder is read once, and only the
  // entries of the folders read count against the limit.
  struct stat rootStat;
  if (fstat(rootFd_, &rootStat) != 0) return errno;
  std::deque<std::string> folders{HostParent(self), ""};
  std::set<std::string> read;
  std::size_t looked = 0;
  std::size_t hidden = 0;  // hidden names met: a killed save's, swept, or a running one's
  const std::size_t wanted = file.st_nlink - 1;
  while (names.size() + hidden < wanted && looked < kMaxNamesLooked && !folders.empty()) {
    const std::string dir = std::move(folders.front());
    folders.pop_front();
    if (!read.insert(dir).second) continue;
    int dirFd = -1;
    if (OpenBeneath(dir, O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0, dirFd) != 0) continue;
    DIR* stream = fdopendir(dirFd);
    if (stream == nullptr) {
      close(dirFd);
      continue;
    }
    bool sweep = false;
    while (const dirent* entry = readdir(stream)) {
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      if (++looked > kMaxNamesLooked) break;
      if (entry->d_type != DT_REG && entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN) {
        continue;
      }
      struct stat st;
      if (fstatat(dirfd(stream), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      const std::string child = JoinHostPath(dir, entry->d_name);
      if (S_ISDIR(st.st_mode)) {
        if (st.st_dev == rootStat.st_dev && read.count(child) == 0) folders.push_back(child);
      } else if (S_ISREG(st.st_mode) && SameFile(st, file) && child != self &&
                 std::find(names.begin(), names.end(), child) == names.end()) {
        // A hidden name is no name of the font: it is what a killed save left, removed here.
        if (IsTemporaryName(entry->d_name)) {
          sweep = true;
          ++hidden;
        } else {
          names.push_back(child);
        }
      }
    }
    if (sweep && leftoversIn != nullptr) leftoversIn->push_back(dir);
    closedir(stream);
  }
  // The count now, after the sweep, and without the running saves' hidden names met.
  struct stat now;
  const std::size_t count = fstat(fd, &now) == 0 ? now.st_nlink : file.st_nlink;
  close(fd);
  complete = names.size() + hidden + 1 >= count;
  AddMendingNames(names);
  return 0;
}

void PosixHostFolder::MendingNames(const struct stat& file, const std::string& self,
                                   std::vector<std::string>& found) {
  mending_.clear();
  mendingRecord_.clear();
  struct stat root;
  LeftoverRecord record;
  std::string id;
  if (fstat(rootFd_, &root) != 0 ||
      !records_.FindLinks(root.st_dev, root.st_ino, file.st_ino, record, id)) {
    return;
  }
  // Only a name that still holds the file it held then is mended: another program may have put
  // its own there since, or a later save its new font.
  for (const LeftoverRecord::Link& link : record.links) {
    HostStat now;
    if (link.path != self && Stat(link.path, now) == 0 && now.type == HostEntryType::Regular &&
        now.device == file.st_dev && now.inode == link.inode &&
        std::find(found.begin(), found.end(), link.path) == found.end()) {
      mending_[link.path] = link.inode;
    }
  }
  // The record goes once this save's own holds its names; at once where it names none now.
  if (mending_.empty()) {
    records_.Remove(id);
  } else {
    mendingRecord_ = id;
  }
}

void PosixHostFolder::AddMendingNames(std::vector<std::string>& names) {
  for (const auto& [path, inode] : mending_) {
    if (std::find(names.begin(), names.end(), path) == names.end()) names.push_back(path);
  }
}

}  // namespace pc
