// HostFolder on a real host directory, through the POSIX *at calls on a descriptor of the root,
// so relative paths stay relative to it even if the process changes its working directory.
// Paths are resolved beneath the root by the kernel (openat2 with RESOLVE_BENEATH) where it can,
// otherwise one component at a time without following links, each link read and checked here.
//
// Its parts, a file each in this folder: the folder's own calls (posix_host_folder.cpp), paths
// beneath the root (beneath_root.cpp), the stat cache (stat_cache.cpp), a killed save's marks,
// records and sweeps (killed_saves.cpp, leftover_records.h) and hard links (hard_links.cpp).
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pc/host_folder.h"
#include "pc/posix_folder/leftover_records.h"

namespace pc {

class PosixHostFolder : public HostFolder, public HostHardLinks, public HostLeftovers {
 public:
  enum class Resolution { Kernel, ByHand };
  // Nameless temporary files (O_TMPFILE), or hidden named ones as where the host lacks them.
  enum class Temporaries { Nameless, Hidden };
  // A save's files marked as its own with a user extended attribute, or not, as on a file system
  // without them (ramfs).
  enum class Marks { Attributes, None };
  // Opens rootDir; on failure returns null and sets error. Kernel and Nameless fall back to
  // ByHand and Hidden by themselves where the host lacks them, and Attributes to None; the others
  // are for tests. The records of what a killed save may leave are kept in recordsFolder.
  static std::unique_ptr<PosixHostFolder> Open(
      const std::string& rootDir, std::string& error, Resolution resolution = Resolution::Kernel,
      Temporaries temporaries = Temporaries::Nameless, Marks marks = Marks::Attributes,
      const std::string& recordsFolder = LeftoverRecords::UserFolder());
  ~PosixHostFolder() override;
  PosixHostFolder(const PosixHostFolder&) = delete;
  PosixHostFolder& operator=(const PosixHostFolder&) = delete;

  int VisitDirectory(const std::string& dir, const EntryVisitor& visit) override;
  int Stat(const std::string& path, HostStat& stat) override;
  int OpenRead(const std::string& path, int& fd) override;
  int Read(int fd, uint8_t* buffer, std::size_t size, std::size_t& got) override;
  int CreateTemporary(const std::string& dir, uint32_t mode, int& fd) override;
  int Write(int fd, const uint8_t* data, std::size_t size) override;
  int Flush(int fd) override;
  int Close(int fd) override;
  int SetOwner(int fd, uint32_t owner, uint32_t group) override;
  int SetMode(int fd, uint32_t mode) override;
  int CopyAclAndXattrs(int fd, const std::string& oldPath) override;
  int Publish(int fd, const std::string& path) override;
  int SyncDirectory(const std::string& dir) override;
  int ResolveLink(const std::string& path, std::string& target) override;
  int64_t NowNs() override;
  HostHardLinks* HardLinks() override { return this; }
  HostLeftovers* Leftovers() override { return this; }

  int FindHardLinks(const std::string& path, std::vector<std::string>& names, bool& complete,
                    std::vector<std::string>* leftoversIn) override;
  void SweepLeftovers(const std::string& dir) override;
  int ReplaceIfUnchanged(int fd, const std::string& path, const HostStat& old) override;
  void RecordLinksToReplace(int fd, const std::vector<std::string>& names,
                            const HostStat& old) override;
  int NamesLeftOfReplaced(int fd, uint64_t& names) override;

  // The start of a hidden temporary file's name. Each folder has a few such names, the same few
  // in every folder, so a save finds what a killed one left by looking at them alone. Where
  // others took them all, a save uses a name nobody can guess, which its record tells.
  static constexpr const char* kTemporaryPrefix = pc::kSaveTemporaryPrefix;
  static constexpr int kHiddenNames = 16;

  // Every system call a save makes that can fail goes through hook, which is given its number
  // (1 for the first since it was set) and returns 0 to make it or an errno value to fail it with
  // instead: so a test can fail or pause a save at any of its steps.
  using SystemCallHook = std::function<int(int call)>;
  void SetSystemCallHook(SystemCallHook hook) {
    hook_ = std::move(hook);
    systemCalls_ = 0;
  }

 private:
  // A file being written for a save, by its descriptor.
  struct Temporary {
    int dirFd = -1;        // the folder it is named in, once it has a name
    std::string name;      // its current name there; empty while it has none
    bool hidden = false;   // the name is a hidden temporary one, removed if never published
    bool marked = false;   // carries the mark of a save's own file
    int record = -1;       // the record of its hidden name, where it has one
    int replacedFd = -1;   // the file Publish put it in place of (O_PATH), to count its names
    int linksRecord = -1;  // the record of the names it is to be given after its publication
  };

  PosixHostFolder(int rootFd, Resolution resolution, Temporaries temporaries, Marks marks,
                  const std::string& recordsFolder)
      : rootFd_(rootFd),
        resolution_(resolution),
        temporaryKind_(temporaries),
        marks_(marks),
        records_(recordsFolder) {}
  // Opens path beneath the root with flags (O_NOFOLLOW applies to the last component).
  int OpenBeneath(const std::string& path, int flags, mode_t mode, int& fd);
  // Resolves path one component at a time: dirFd receives the folder that holds the last
  // component (the caller closes it unless it is the root's), dirPath that folder's path from the
  // root and name the component ("" for the root itself). With followLast a link there is
  // resolved too.
  int Walk(const std::string& path, bool followLast, int& dirFd, std::string& dirPath,
           std::string& name);
  // The folder holding path's last component, opened beneath the root, and that component.
  int OpenParent(const std::string& path, int& dirFd, std::string& name);
  // A moment a test may pause or end a save at where no call that can fail is made (the hook is
  // told, and what it returns ignored): the old file swapped out, before its hidden name goes.
  void Checkpoint() {
    if (hook_) hook_(++systemCalls_);
  }
  // Runs a system call through the hook: its result, or -1 with errno set by the hook.
  template <typename Call>
  auto System(Call call) -> decltype(call()) {
    if (hook_) {
      if (const int error = hook_(++systemCalls_)) {
        errno = error;
        return -1;
      }
    }
    return call();
  }
  // Removes, of the hidden names in dirFd, those that lead to a file a killed save of this
  // program left (see the .cpp for how that is told), and those the records of killed saves
  // name there.
  void SweepLeftovers(int dirFd);
  // Nameless files are made and linked, and the old file's attributes read, through /proc: not
  // where the host lacks it, nor in the test mode of hidden temporaries, which takes the paths
  // such a host takes.
  bool ThroughProc() const;
  // Opens the file at oldPath for its attributes: looked (O_PATH) and old (for reading), or an
  // errno with looked still open where only the open for reading failed.
  int OpenToCopy(const std::string& oldPath, int& looked, int& old);
  void SweepTemporaries(int dirFd);
  void RemoveRecorded(int dirFd, const LeftoverRecord& record);
  void RecordUnmarked(int dirFd, int fd, Temporary& temporary);
  // Marks a new temporary file as a save's own, where the file system keeps the mark.
  bool Mark(int fd);
  // Makes a hidden temporary file in dirFd: 0, its name and its record (if any), or an errno.
  int CreateHidden(int dirFd, std::string& name, int& record, int& fd);
  // Gives the temporary file of fd a free hidden name in dirFd, recorded first where need be or
  // with swappedOut (the inode of the file the name will hold once swapped): 0, the name and its
  // record (-1 for none), or an errno.
  int LinkHidden(int fd, const Temporary& t, int dirFd, uint64_t swappedOut, std::string& hidden,
                 int& record);
  HostEntryType LinkType(const std::string& path);
  // The names a killed save was to give the file (stat file, at path self) and left holding the
  // file it replaced: into mending_, then added to names.
  void MendingNames(const struct stat& file, const std::string& self,
                    std::vector<std::string>& found);
  void AddMendingNames(std::vector<std::string>& names);

  // Folders Stat last found beneath the root, kept open so that the stats of their entries that
  // follow (a listing stats every entry) need no resolution each. A folder is found again, and
  // its descriptor renewed, by every stat of the folder itself, which each listing and each
  // lookup in it begins with.
  struct StatFolder {
    std::string path;
    int fd = -1;
  };
  int StatThroughFolder(const std::string& path, HostStat& stat);
  void KeepStatFolder(const std::string& path, int fd);
  StatFolder statFolders_[2];
  int lastStatFolder_ = 0;

  int rootFd_;
  Resolution resolution_;
  Temporaries temporaryKind_;
  Marks marks_;
  LeftoverRecords records_;
  std::map<int, Temporary> temporaries_;
  // The names the last FindHardLinks found that a killed save left on the file it replaced, with
  // that file's inode: ReplaceIfUnchanged takes that for the old file there.
  std::map<std::string, uint64_t> mending_;
  std::string mendingRecord_;  // the id of the record that told them
  SystemCallHook hook_;
  int systemCalls_ = 0;
};

}  // namespace pc
