// The host file operations drive C: stands on. Paths are relative to the folder's root, with "/"
// between components ("" is the root itself). Every path is resolved beneath the root: symbolic
// links that stay inside it are followed, and one that leads outside (an absolute target, or ".."
// above the root) fails the call with EXDEV, as the root's edge is never crossed.
// Every operation returns 0 or an errno value; none of them throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

enum class HostEntryType : uint8_t { Regular, Directory, Other };

struct HostEntry {
  std::string name;
  // After following a symbolic link; Other for a link that leads outside the root.
  HostEntryType type = HostEntryType::Other;
};

struct HostStat {
  HostEntryType type = HostEntryType::Other;
  bool ownerWritable = false;
  uint32_t mode = 0;  // permission bits (07777)
  uint64_t size = 0;
  int64_t mtimeNs = 0;  // since the epoch
  // Changes whenever a folder's entries change (with mtimeNs): inode, ctime, link count.
  uint64_t changeStamp = 0;
  uint32_t owner = 0;  // user and group ids
  uint32_t group = 0;
  uint64_t linkCount = 1;  // the names the file has (hard links)
  uint64_t device = 0;     // which file it is: two names of one file share both
  uint64_t inode = 0;
};

// The changeStamp of a stat, from the raw facts every folder has of an entry (where a folder has
// no such fact, 0): any change to one changes the stamp.
uint64_t ChangeStamp(uint64_t inode, uint64_t ctimeNs, uint64_t linkCount, uint64_t size);

// The start of the hidden names a save or a copy under way gives its files, in every folder (and
// in the page's storage): a sweep knows its own leftovers by it, and listings never show them.
inline constexpr const char* kSaveTemporaryPrefix = ".fenro-";

class HostHardLinks;
class HostLeftovers;

// What every folder does. What only some can do is an optional part a folder hands out or not.
class HostFolder {
 public:
  virtual ~HostFolder() = default;

  // The entries of a folder, in whatever order the host gives them, without "." and "..", each
  // handed to visit as it is read: the name lasts only for the call, so a caller can keep the
  // names its own way instead of as a string each.
  using EntryVisitor = std::function<void(std::string_view name, HostEntryType type)>;
  virtual int VisitDirectory(const std::string& dir, const EntryVisitor& visit) = 0;
  // Follows symbolic links. For a path that leads outside the root it fails with EXDEV, and stat
  // then tells the type Other and the times of the link itself, so a listing can still show it.
  virtual int Stat(const std::string& path, HostStat& stat) = 0;
  // Opens a regular file for reading. Anything else (a FIFO, a device, a directory) fails with
  // an error instead of blocking or touching the device.
  virtual int OpenRead(const std::string& path, int& fd) = 0;
  // Reads until size bytes or the end of the file; got tells how many.
  virtual int Read(int fd, uint8_t* buffer, std::size_t size, std::size_t& got) = 0;
  // Creates a new, empty file in dir, open for writing, with the given mode (less the umask). It
  // has no name until Publish gives it one, so a process killed while writing leaves nothing;
  // where the host cannot make nameless files it has a hidden name that a later save in the same
  // folder removes, as it removes only files it can tell a save of this program made.
  virtual int CreateTemporary(const std::string& dir, uint32_t mode, int& fd) = 0;
  // Writes all size bytes or fails.
  virtual int Write(int fd, const uint8_t* data, std::size_t size) = 0;
  // Flushes the file's data to the disk (fsync).
  virtual int Flush(int fd) = 0;
  // Releases fd even when it reports an error. A temporary file never published is removed.
  virtual int Close(int fd) = 0;
  // Gives a temporary file an owner and group (EPERM where the user may not; kKeepId keeps
  // one), and a mode.
  static constexpr uint32_t kKeepId = UINT32_MAX;
  virtual int SetOwner(int fd, uint32_t owner, uint32_t group) = 0;
  virtual int SetMode(int fd, uint32_t mode) = 0;
  // Gives a temporary file the access ACL and the extended attributes of the file at oldPath, so
  // the new file grants nobody more, and nobody less, than the old one did (0 where a folder
  // keeps neither).
  virtual int CopyAclAndXattrs(int fd, const std::string& oldPath) = 0;
  // Puts the temporary file of fd under the name path, replacing in one step whatever is there,
  // so path names the old file or the whole new one at every moment.
  virtual int Publish(int fd, const std::string& path) = 0;
  // Flushes a folder's entries to the disk, so a rename in it lasts.
  virtual int SyncDirectory(const std::string& dir) = 0;
  // The path a chain of symbolic links at path ends at (path itself when it is no link), with
  // every link in its folders resolved too. The target need not exist.
  virtual int ResolveLink(const std::string& path, std::string& target) = 0;
  // The host clock, on the scale of HostStat::mtimeNs.
  virtual int64_t NowNs() = 0;

  // The optional part of a folder whose files can have several names: null where they cannot.
  virtual HostHardLinks* HardLinks() { return nullptr; }
  // The optional part of a folder where a killed save can leave files behind: null where none
  // can be.
  virtual HostLeftovers* Leftovers() { return nullptr; }
};

// Hard links, for a folder that has them.
class HostHardLinks {
 public:
  virtual ~HostHardLinks() = default;
  // The other names beneath the root of the regular file at path (its hard links), found by
  // looking through the root's folders until all its links are found or a limit is reached.
  // complete tells whether every name it has was found: not where some are outside the root or
  // past that limit. Hidden names that saves give the file for a moment are no names of it. The
  // names a killed save was to give the file (RecordLinksToReplace) and that still hold the file
  // it replaced come too, and ReplaceIfUnchanged takes that file for old there. Folders where
  // the search met hidden names of the file (what a killed save left) go to leftoversIn, if
  // given, for a sweep.
  virtual int FindHardLinks(const std::string& path, std::vector<std::string>& names,
                            bool& complete, std::vector<std::string>* leftoversIn) = 0;
  // Gives path the temporary file of fd (published already) in one step, but only if path still
  // names the file old was taken of at that very moment: ESTALE, with path as it was, where it
  // names another file (another program put its own there) or nothing.
  virtual int ReplaceIfUnchanged(int fd, const std::string& path, const HostStat& old) = 0;
  // Before the temporary file of fd is published: names (FindHardLinks') it is to be given
  // after, by ReplaceIfUnchanged, in place of old. Where a kill comes between, the next save of
  // the font gives them its own file (FindHardLinks names them again). Nothing where a folder
  // cannot keep it.
  virtual void RecordLinksToReplace(int /*fd*/, const std::vector<std::string>& /*names*/,
                                    const HostStat& /*old*/) {}
  // How many names the file that Publish put the temporary file of fd in place of still has:
  // names of it that nobody gave the new file (a hard link made while the save ran). 0 where
  // that file had no further name, or where a folder cannot tell.
  virtual int NamesLeftOfReplaced(int /*fd*/, uint64_t& names) {
    names = 0;
    return 0;
  }
};

// What a killed save left, for a folder where a save can leave something: a save sweeps each
// folder it is to change before it changes it.
class HostLeftovers {
 public:
  virtual ~HostLeftovers() = default;
  // Removes, of what a killed save may have left in dir, what can be told to be a killed save's
  // and nothing else (a user's file under such a name stays). Never fails a save: what cannot be
  // removed stays.
  virtual void SweepLeftovers(const std::string& dir) = 0;
};

// The entries of a folder, as VisitDirectory gives them, into entries.
int ListDirectory(HostFolder& folder, const std::string& dir, std::vector<HostEntry>& entries);

// Joins a folder path and a name: "" and "a" give "a", "d" and "a" give "d/a".
inline std::string JoinHostPath(const std::string& dir, const std::string& name) {
  return dir.empty() ? name : dir + "/" + name;
}

// The folder part of a path: "d/a" gives "d", "a" gives "".
inline std::string HostParent(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

// Gives the temporary file of fd the owner, group, ACL, extended attributes and mode of the file
// at oldPath it is to replace (old its stat), as far as the user may: the owner only where the
// user may give a file away, the group where it is one of the user's own. 0, or the errno value
// of a failure other than such a refusal.
int KeepOwnership(HostFolder& folder, int fd, const HostStat& old, const std::string& oldPath);

}  // namespace pc
