// HostFolder as an in-memory tree, for tests: files, folders, symbolic and hard links and entries
// that are neither (FIFOs, devices), modes that are obeyed as for an ordinary user, owners that
// only the superuser may give away, a listing order that can be reversed, a call count per
// operation and injected failures. A link target is a path from the root; one that is absolute
// or climbs above the root with ".." leads outside it.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/host_folder.h"

namespace pc {

class MemoryHostFolder : public HostFolder, public HostHardLinks {
 public:
  enum class Op {
    List,
    Stat,
    OpenRead,
    Read,
    CreateTemporary,
    Write,
    Flush,
    Close,
    SetOwner,
    SetMode,
    Publish,
    SyncDirectory,
    ResolveLink,
    OtherNames,
    KeepAttributes,
    Replace,
  };
  static constexpr std::size_t kOps = static_cast<std::size_t>(Op::Replace) + 1;

  MemoryHostFolder();
  ~MemoryHostFolder() override;

  // --- Building the tree. Parents must exist. Paths are relative to the root. ---
  void AddDirectory(const std::string& path, uint32_t mode = 0755);
  void AddFile(const std::string& path, const std::string& bytes, uint32_t mode = 0644);
  void AddSpecial(const std::string& path);  // a FIFO or device: listed, never readable
  void AddSymlink(const std::string& path, const std::string& target);  // target from the root
  void AddHardLink(const std::string& path, const std::string& existing);
  void Remove(const std::string& path);
  void ChangeMode(const std::string& path, uint32_t mode);
  void ChangeOwner(const std::string& path, uint32_t owner, uint32_t group);
  // A file's ACL and extended attributes, as one text that CopyAclAndXattrs copies.
  void SetAttributes(const std::string& path, const std::string& attributes);
  // The user the calls act as (0, the superuser, may give files away); new files are theirs.
  void ActAs(uint32_t user, uint32_t group) {
    user_ = user;
    group_ = group;
  }
  // List folders in descending name order instead of ascending.
  void ReverseListing(bool reverse) { reverseListing_ = reverse; }
  // How far the clock runs ahead of the last change (an hour unless set).
  void SetClockLead(int64_t ns) { clockLeadNs_ = ns; }

  // --- Looking at it (links followed). ---
  bool Exists(const std::string& path) const;
  std::optional<std::string> Contents(const std::string& path) const;
  // The same bytes without a copy, or null for anything but a file: shared with every clone that
  // has not changed them, so two files that are the same by descent compare by pointer first.
  std::shared_ptr<const std::string> SharedContents(const std::string& path) const;
  uint32_t ModeOf(const std::string& path) const;
  uint32_t OwnerOf(const std::string& path) const;
  uint32_t GroupOf(const std::string& path) const;
  std::string AttributesOf(const std::string& path) const;
  std::vector<std::string> Names(const std::string& dir) const;  // ascending
  std::size_t OpenDescriptors() const { return open_.size(); }

  // --- Calls and faults. ---
  int Calls(Op op) const;
  // The nth call of op from now on (1 = the next one) fails with error.
  void FailCall(Op op, int nth, int error);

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

  int FindHardLinks(const std::string& path, std::vector<std::string>& names, bool& complete,
                    std::vector<std::string>* leftoversIn) override;
  int ReplaceIfUnchanged(int fd, const std::string& path, const HostStat& old) override;

  // A folder of its own with the same tree, modes, times, call counts and injected faults, and
  // nothing open: far cheaper than building the tree again name by name. A node with several
  // names keeps them in the copy. File bytes are shared until either side writes to them.
  std::unique_ptr<MemoryHostFolder> Clone() const;

 private:
  MemoryHostFolder(const MemoryHostFolder&) = default;
  enum class Kind { File, Directory, Special, Link };
  struct Node;
  using NodePtr = std::shared_ptr<Node>;
  // Looked up by a part of a path without making a string of it.
  using Children = std::map<std::string, NodePtr, std::less<>>;
  struct Node {
    Kind kind = Kind::File;
    uint32_t mode = 0644;
    // A file's bytes, shared between clones (never null for a file); see WritableData.
    std::shared_ptr<std::string> data;
    Children children;   // a folder's entries
    std::string target;  // a link's target, from the root
    int64_t mtimeNs = 0;
    uint64_t inode = 0;
    uint32_t owner = 1000;
    uint32_t group = 1000;
    uint64_t links = 1;
    std::string attributes;
  };
  struct OpenFile {
    NodePtr node;
    std::size_t position = 0;
    bool writable = false;
    bool temporary = false;  // from CreateTemporary
  };

  // Counts the call and returns the injected error for it, or 0.
  int Enter(Op op);
  int Find(std::string_view path, bool followLast, NodePtr& node, int depth = 0) const;
  int Walk(std::string_view path, bool followLast, const NodePtr*& slot, int depth) const;
  // The folder that holds path's last component, and that component.
  // (name is a view into path.)
  int FindParent(const std::string& path, NodePtr& parent, std::string_view& name) const;
  // The temporary file open as fd, and the folder and name of path, which must be writable: the
  // common start of publishing and replacing a name.
  int TemporaryAndFolder(int fd, const std::string& path, std::map<int, OpenFile>::iterator& it,
                         NodePtr& dir, std::string_view& name);
  static const std::string& DataOf(const Node& node);
  // A file's bytes to change, copied first if a clone still shares them.
  static std::string& WritableData(Node& node);
  void Touch(Node& dir);
  int Resolve(const std::string& path, std::string& target) const;
  void FindNames(const NodePtr& dir, const std::string& dirPath, const NodePtr& file,
                 std::vector<std::string>& names) const;
  void Insert(const std::string& path, NodePtr node);
  static NodePtr CopyTree(const NodePtr& node, std::map<const Node*, NodePtr>& copies);

  NodePtr root_;
  std::map<int, OpenFile> open_;
  int nextFd_ = 3;
  int64_t clockNs_ = 0;
  int64_t clockLeadNs_ = int64_t{3600} * 1000000000;
  uint64_t nextInode_ = 1;
  bool reverseListing_ = false;
  uint32_t user_ = 1000;
  uint32_t group_ = 1000;
  std::array<int, kOps> calls_{};            // by Op, looked at on every key wait of a fuzz run
  std::map<Op, std::map<int, int>> faults_;  // op -> call number -> errno
};

}  // namespace pc
