/*
 * Keeps a whole folder tree in memory and answers host file calls on it with errno values, 0
 * meaning success. Paths are walked from root_, and what a walk finds is a shared node, so one
 * node can have several names or stay open after its name is gone. The Add and Change methods set
 * up the tree directly, while the host calls first pass through Enter, which counts them and hands
 * out planned failures. A new file goes from CreateTemporary through Write to Publish or
 * ReplaceIfUnchanged, and only that last step gives it a name. Clone copies the nodes but shares
 * file contents until one side writes.
 */
#include "support/memory_host_folder.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace pc {
namespace {

// Empty and "." parts are dropped, so "/a//./b/" gives "a" and "b". A ".." is kept as a part of
// its own, for the caller to deal with.
std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(start, slash - start);
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    start = slash + 1;
  }
  return parts;
}

// The next part of path from pos on, as SplitPath gives them, without making a string of it;
// false once none is left.
bool NextPart(std::string_view path, std::size_t& pos, std::string_view& part) {
  // After the last part pos is one past the end of path, so a further call returns false at once.
  // An empty path has no parts at all, and therefore stands for the root in a lookup.
  while (pos <= path.size()) {
    std::size_t slash = path.find('/', pos);
    if (slash == std::string_view::npos) slash = path.size();
    part = path.substr(pos, slash - pos);
    pos = slash + 1;
    if (!part.empty() && part != ".") return true;
  }
  return false;
}

// The folders a lookup has walked through, for "..": kept on the stack unless the path is deep.
template <typename Slot>
class Trail {
 public:
  explicit Trail(Slot root) { Push(root); }
  void Push(Slot slot) {
    if (size_ < kInline) {
      inline_[size_] = slot;
    } else {
      deeper_.push_back(slot);
    }
    ++size_;
  }
  // The size is lowered first, so it is then the index of the slot being dropped. With 17 slots it
  // becomes 16, which is not below kInline, so the slot lies in deeper_; with 16 it becomes 15 and
  // the inline array needs no clearing. The trail must not be empty.
  void Pop() {
    --size_;
    if (size_ >= kInline) deeper_.pop_back();
  }
  std::size_t Size() const { return size_; }
  Slot Back() const { return size_ <= kInline ? inline_[size_ - 1] : deeper_.back(); }

 private:
  static constexpr std::size_t kInline = 16;
  std::array<Slot, kInline> inline_{};
  std::vector<Slot> deeper_;
  std::size_t size_ = 0;
};

constexpr int64_t kTickNs = 1000000;  // every change moves the clock by 1 ms

}  // namespace

// The root has no name and no parent entry. It takes the first inode number, and its mode lets the
// owner list it and create files in it.
MemoryHostFolder::MemoryHostFolder() : root_(std::make_shared<Node>()) {
  root_->kind = Kind::Directory;
  root_->mode = 0755;
  root_->inode = nextInode_++;
}

MemoryHostFolder::~MemoryHostFolder() = default;

// Counts the call and returns the error planned for exactly this call, or 0. A planned error is
// erased once given, so a repeat of the same call succeeds unless another failure was planned for
// it.
int MemoryHostFolder::Enter(Op op) {
  const int call = ++calls_[static_cast<std::size_t>(op)];
  auto faults = faults_.find(op);
  if (faults == faults_.end()) return 0;
  auto fault = faults->second.find(call);
  if (fault == faults->second.end()) return 0;
  const int error = fault->second;
  faults->second.erase(fault);
  return error;
}

int MemoryHostFolder::Calls(Op op) const {
  return calls_[static_cast<std::size_t>(op)];
}

// nth counts from now, not from the start: after 2 reads, nth = 1 makes the third read fail.
// Several failures can be pending for one operation, and a second one for the same call replaces
// the first.
void MemoryHostFolder::FailCall(Op op, int nth, int error) {
  faults_[op][Calls(op) + nth] = error;
}

// The caller gets its own share of the node, which therefore stays alive when its name is later
// removed. On an error node is left as it was.
int MemoryHostFolder::Find(std::string_view path, bool followLast, NodePtr& node, int depth) const {
  const NodePtr* slot = nullptr;
  const int error = Walk(path, followLast, slot, depth);
  if (error == 0) node = *slot;
  return error;
}

// Find without a copy of a node pointer or a path part on the way: slot is where the tree keeps
// the node found (root_ or an entry of its folder), which stays put while nothing changes.
int MemoryHostFolder::Walk(std::string_view path, bool followLast, const NodePtr*& slot,
                           int depth) const {
  // depth counts links nested within links, so a link that leads back to itself ends in ELOOP
  // instead of endless recursion.
  if (depth > 40) return ELOOP;
  Trail<const NodePtr*> trail(&root_);
  std::size_t pos = 0;
  std::string_view part;
  bool more = NextPart(path, pos, part);
  while (more) {
    // The part after the current one is fetched before the current one is handled, because a link
    // in the last place is followed only if followLast is set. Links before it are followed in any
    // case.
    const std::string_view current = part;
    more = NextPart(path, pos, part);
    if (current == "..") {
      if (trail.Size() == 1) return EXDEV;  // above the root
      trail.Pop();
      continue;
    }
    const Node& dir = **trail.Back();
    if (dir.kind != Kind::Directory) return ENOTDIR;
    auto child = dir.children.find(current);
    if (child == dir.children.end()) return ENOENT;
    const NodePtr* next = &child->second;
    // The target is walked from the root, not from the folder the link is in, and an absolute
    // target counts as leading outside the root. The recursive walk puts the slot of the link's
    // final target in next, so the trail holds that target and never the link.
    if ((*next)->kind == Kind::Link && (more || followLast)) {
      const std::string& target = (*next)->target;
      if (!target.empty() && target.front() == '/') return EXDEV;
      const int error = Walk(target, true, next, depth + 1);
      if (error != 0) return error;
    }
    trail.Push(next);
  }
  slot = trail.Back();
  return 0;
}

// Finds the folder that path's last part is in, without asking whether that part exists. For
// "sub/dir/f" the last part starts at 8, so name is "f" and the folder is looked up as "sub/dir/".
// A path without parts, such as the root's, gives EINVAL. name points into path and must not
// outlive it.
int MemoryHostFolder::FindParent(const std::string& path, NodePtr& parent,
                                 std::string_view& name) const {
  // The last part is the name; the path before it, whatever parts it has, is the folder.
  std::size_t pos = 0;
  std::size_t lastStart = std::string::npos;
  std::string_view part;
  std::string_view last;
  while (NextPart(path, pos, part)) {
    last = part;
    lastStart = static_cast<std::size_t>(part.data() - path.data());
  }
  if (lastStart == std::string::npos) return EINVAL;
  name = last;
  const int error = Find(std::string_view(path).substr(0, lastStart), true, parent);
  if (error != 0) return error;
  return parent->kind == Kind::Directory ? 0 : ENOTDIR;
}

// A node without data, such as a folder or a special file, reads as empty. The static string lets
// a reference be returned in that case too.
const std::string& MemoryHostFolder::DataOf(const Node& node) {
  static const std::string kNone;
  return node.data ? *node.data : kNone;
}

// Anything that changes contents must get them here. The string may be shared with a clone's node
// or a caller of SharedContents, so it is copied before the first change whenever someone else
// holds it; writing straight to node.data would change their bytes too.
std::string& MemoryHostFolder::WritableData(Node& node) {
  if (!node.data) {
    node.data = std::make_shared<std::string>();
  } else if (node.data.use_count() > 1) {
    node.data = std::make_shared<std::string>(*node.data);
  }
  return *node.data;
}

// Moving the clock before the time is taken gives successive changes different mtimes, so two
// changes in a row can be told apart.
void MemoryHostFolder::Touch(Node& dir) {
  clockNs_ += kTickNs;
  dir.mtimeNs = clockNs_;
}

// Puts a new node under path, with a fresh inode number and the current user and group as owner.
// The folder must exist already, as folders on the way are not created. An entry of the same name
// is replaced. The clock moves once for the node and once more for the folder, whose mtime is thus
// 1 ms later.
void MemoryHostFolder::Insert(const std::string& path, NodePtr node) {
  NodePtr parent;
  std::string_view name;
  if (FindParent(path, parent, name) != 0) throw std::invalid_argument("no folder for " + path);
  clockNs_ += kTickNs;
  node->mtimeNs = clockNs_;
  node->inode = nextInode_++;
  node->owner = user_;
  node->group = group_;
  parent->children.insert_or_assign(std::string(name), std::move(node));
  Touch(*parent);
}

void MemoryHostFolder::AddDirectory(const std::string& path, uint32_t mode) {
  auto node = std::make_shared<Node>();
  node->kind = Kind::Directory;
  node->mode = mode;
  Insert(path, std::move(node));
}

void MemoryHostFolder::AddFile(const std::string& path, const std::string& bytes, uint32_t mode) {
  auto node = std::make_shared<Node>();
  node->data = std::make_shared<std::string>(bytes);
  node->mode = mode;
  Insert(path, std::move(node));
}

// Makes an entry that is neither file, folder nor link: Stat reports it as Other and OpenRead
// refuses it with EACCES.
void MemoryHostFolder::AddSpecial(const std::string& path) {
  auto node = std::make_shared<Node>();
  node->kind = Kind::Special;
  Insert(path, std::move(node));
}

// The target is stored as given and need not exist; it is looked at only when a lookup follows the
// link.
void MemoryHostFolder::AddSymlink(const std::string& path, const std::string& target) {
  auto node = std::make_shared<Node>();
  node->kind = Kind::Link;
  node->mode = 0777;
  node->target = target;
  Insert(path, std::move(node));
}

// Both names hold the same node, so contents, mode and owner are shared and links counts the
// names. A link given as existing is not followed: the link itself gets the second name.
void MemoryHostFolder::AddHardLink(const std::string& path, const std::string& existing) {
  NodePtr node, parent;
  std::string_view name;
  if (Find(existing, false, node) != 0 || FindParent(path, parent, name) != 0) {
    throw std::invalid_argument("no file or folder for " + path);
  }
  ++node->links;
  parent->children.insert_or_assign(std::string(name), node);
  Touch(*parent);
}

void MemoryHostFolder::ChangeOwner(const std::string& path, uint32_t owner, uint32_t group) {
  NodePtr node;
  if (Find(path, true, node) == 0) {
    node->owner = owner;
    node->group = group;
  }
}

void MemoryHostFolder::SetAttributes(const std::string& path, const std::string& attributes) {
  NodePtr node;
  if (Find(path, true, node) == 0) node->attributes = attributes;
}

// Takes away the name only. A descriptor that is open on the node keeps it readable, and other
// hard links stay. A path that is not there is passed over silently.
void MemoryHostFolder::Remove(const std::string& path) {
  NodePtr parent;
  std::string_view name;
  if (FindParent(path, parent, name) != 0) return;
  auto entry = parent->children.find(name);
  if (entry == parent->children.end()) return;
  --entry->second->links;
  parent->children.erase(entry);
  Touch(*parent);
}

void MemoryHostFolder::ChangeMode(const std::string& path, uint32_t mode) {
  NodePtr node;
  if (Find(path, true, node) == 0) node->mode = mode;
}

bool MemoryHostFolder::Exists(const std::string& path) const {
  NodePtr node;
  return Find(path, true, node) == 0;
}

std::optional<std::string> MemoryHostFolder::Contents(const std::string& path) const {
  NodePtr node;
  if (Find(path, true, node) != 0 || node->kind != Kind::File) return std::nullopt;
  return DataOf(*node);
}

// Hands out the stored string itself without a copy. It acts as a snapshot: while the caller holds
// it, a later write to the file goes to a new string. The result is null when path leads to no
// file.
std::shared_ptr<const std::string> MemoryHostFolder::SharedContents(const std::string& path) const {
  NodePtr node;
  if (Find(path, true, node) != 0 || node->kind != Kind::File) return nullptr;
  return node->data;
}

// A missing path gives 0, which is also what a file with no mode bits gives; Exists tells the two
// apart.
uint32_t MemoryHostFolder::ModeOf(const std::string& path) const {
  NodePtr node;
  return Find(path, true, node) == 0 ? node->mode : 0;
}

uint32_t MemoryHostFolder::OwnerOf(const std::string& path) const {
  NodePtr node;
  return Find(path, true, node) == 0 ? node->owner : 0;
}

uint32_t MemoryHostFolder::GroupOf(const std::string& path) const {
  NodePtr node;
  return Find(path, true, node) == 0 ? node->group : 0;
}

std::string MemoryHostFolder::AttributesOf(const std::string& path) const {
  NodePtr node;
  return Find(path, true, node) == 0 ? node->attributes : std::string();
}

std::vector<std::string> MemoryHostFolder::Names(const std::string& dir) const {
  std::vector<std::string> names;
  NodePtr node;
  if (Find(dir, true, node) != 0) return names;
  for (const auto& [name, child] : node->children) names.push_back(name);
  return names;
}

int MemoryHostFolder::VisitDirectory(const std::string& dir, const EntryVisitor& visit) {
  if (int error = Enter(Op::List)) return error;
  // The entries are gathered before the first visit, so a visitor may add or remove files in this
  // folder without upsetting the loop over its children.
  std::vector<HostEntry> entries;
  NodePtr node;
  if (int error = Find(dir, true, node)) return error;
  if (node->kind != Kind::Directory) return ENOTDIR;
  if ((node->mode & 0400) == 0) return EACCES;
  entries.reserve(node->children.size());
  for (const auto& [name, child] : node->children) {
    // A link is listed with the type of what it leads to, so a link to a folder counts as a
    // directory. A broken one is still listed, as Other.
    NodePtr target = child;
    HostEntryType type = HostEntryType::Other;
    if (child->kind == Kind::Link && Find(JoinHostPath(dir, name), true, target) != 0) {
      target = nullptr;  // a broken link, or one that leads outside the root
    }
    if (target && target->kind == Kind::File) type = HostEntryType::Regular;
    if (target && target->kind == Kind::Directory) type = HostEntryType::Directory;
    entries.push_back({name, type});
  }
  if (reverseListing_) std::reverse(entries.begin(), entries.end());
  for (const HostEntry& entry : entries) visit(entry.name, entry.type);
  return 0;
}

int MemoryHostFolder::Stat(const std::string& path, HostStat& stat) {
  if (int error = Enter(Op::Stat)) return error;
  NodePtr node;
  // A link that leads outside the root still returns EXDEV, but stat then carries the link's own
  // mtime with every other field at its default. For other errors stat is not touched.
  if (int error = Find(path, true, node)) {
    if (error == EXDEV && Find(path, false, node) == 0) {  // the link itself
      stat = HostStat{};
      stat.mtimeNs = node->mtimeNs;
    }
    return error;
  }
  stat.type = node->kind == Kind::File        ? HostEntryType::Regular
              : node->kind == Kind::Directory ? HostEntryType::Directory
                                              : HostEntryType::Other;
  stat.ownerWritable = (node->mode & 0200) != 0;
  stat.mode = node->mode;
  stat.size = DataOf(*node).size();
  stat.mtimeNs = node->mtimeNs;
  // No times of its own but the mtime: a folder's entries change with their count.
  stat.changeStamp = ChangeStamp(node->inode, 0, 0, node->children.size());
  stat.owner = node->owner;
  stat.group = node->group;
  stat.linkCount = node->links;
  stat.device = 1;
  stat.inode = node->inode;
  return 0;
}

// The mode is checked here and not again in Read, so a later ChangeMode does not affect an open
// descriptor. Descriptor numbers only count up, so a closed one is not given out again and its use
// gives EBADF.
int MemoryHostFolder::OpenRead(const std::string& path, int& fd) {
  if (int error = Enter(Op::OpenRead)) return error;
  NodePtr node;
  if (int error = Find(path, true, node)) return error;
  if (node->kind == Kind::Directory) return EISDIR;
  if (node->kind != Kind::File) return EACCES;
  if ((node->mode & 0400) == 0) return EACCES;
  fd = nextFd_++;
  open_[fd] = OpenFile{node, 0, false};
  return 0;
}

// got is cleared before anything can fail, so an error never leaves an old count behind. With 10
// bytes of data and the position at 8, a read of 4 gives 2, and the next one gives 0 with no
// error, which marks the end.
int MemoryHostFolder::Read(int fd, uint8_t* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  if (int error = Enter(Op::Read)) return error;
  auto it = open_.find(fd);
  if (it == open_.end()) return EBADF;
  OpenFile& file = it->second;
  const std::string& data = DataOf(*file.node);
  if (file.position < data.size()) {
    got = std::min(size, data.size() - file.position);
    std::memcpy(buffer, data.data() + file.position, got);
    file.position += got;
  }
  return 0;
}

// The folder is only checked, not tied to the file: the later publishing call names the place.
// Until then the entry in open_ is the node's only holder, so closing the descriptor unpublished
// discards the file.
int MemoryHostFolder::CreateTemporary(const std::string& dir, uint32_t mode, int& fd) {
  if (int error = Enter(Op::CreateTemporary)) return error;
  NodePtr node;
  if (int error = Find(dir, true, node)) return error;
  if (node->kind != Kind::Directory) return ENOTDIR;
  if ((node->mode & 0200) == 0) return EACCES;
  // Nameless until published, as a file made with O_TMPFILE.
  auto file = std::make_shared<Node>();
  file->data = std::make_shared<std::string>();
  // A requested 0666 becomes 0644. SetMode applies no such mask and stores its mode whole.
  file->mode = mode & 0755;  // the umask of a usual user, 022
  file->owner = user_;
  file->group = group_;
  file->links = 0;
  file->inode = nextInode_++;
  fd = nextFd_++;
  open_[fd] = OpenFile{file, 0, true, true};
  return 0;
}

// A bad or read-only descriptor is refused before Enter, so such a call is neither counted nor
// uses up a planned failure.
int MemoryHostFolder::Write(int fd, const uint8_t* data, std::size_t size) {
  auto it = open_.find(fd);
  if (it == open_.end() || !it->second.writable) return EBADF;
  const int error = Enter(Op::Write);
  // A failing write, as on a full disk, may still have written a part.
  const std::size_t count = error != 0 ? size / 2 : size;
  OpenFile& file = it->second;
  std::string& bytes = WritableData(*file.node);
  // The string only grows here. Bytes already stored beyond the written range stay.
  if (bytes.size() < file.position + count) bytes.resize(file.position + count);
  std::memcpy(bytes.data() + file.position, data, count);
  file.position += count;
  return error;
}

int MemoryHostFolder::Flush(int fd) {
  if (int error = Enter(Op::Flush)) return error;
  return open_.count(fd) != 0 ? 0 : EBADF;
}

// The descriptor is gone even when a failure is returned, so closing it a second time gives EBADF.
int MemoryHostFolder::Close(int fd) {
  const int error = Enter(Op::Close);
  if (open_.erase(fd) == 0) return EBADF;
  return error;
}

// The ids to keep are filled in first, so the permission test sees the values that would really be
// stored. User 0 may set any ids; another user must leave the owner as it is and end with its own
// group, or nothing changes.
int MemoryHostFolder::SetOwner(int fd, uint32_t owner, uint32_t group) {
  if (int error = Enter(Op::SetOwner)) return error;
  auto it = open_.find(fd);
  if (it == open_.end()) return EBADF;
  Node& node = *it->second.node;
  if (owner == kKeepId) owner = node.owner;
  if (group == kKeepId) group = node.group;
  if (user_ != 0 && (owner != node.owner || group != group_)) return EPERM;
  node.owner = owner;
  node.group = group;
  return 0;
}

int MemoryHostFolder::SetMode(int fd, uint32_t mode) {
  if (int error = Enter(Op::SetMode)) return error;
  auto it = open_.find(fd);
  if (it == open_.end()) return EBADF;
  it->second.node->mode = mode;
  return 0;
}

int MemoryHostFolder::CopyAclAndXattrs(int fd, const std::string& oldPath) {
  if (int error = Enter(Op::KeepAttributes)) return error;
  auto it = open_.find(fd);
  if (it == open_.end()) return EBADF;
  NodePtr old;
  if (int error = Find(oldPath, true, old)) return error;
  it->second.node->attributes = old->attributes;
  return 0;
}

// The checks common to both ways of giving a temporary its name: fd must come from
// CreateTemporary, and the target folder must exist and be writable by its owner. name points into
// path, as in FindParent.
int MemoryHostFolder::TemporaryAndFolder(int fd, const std::string& path,
                                         std::map<int, OpenFile>::iterator& it, NodePtr& dir,
                                         std::string_view& name) {
  it = open_.find(fd);
  if (it == open_.end() || !it->second.temporary) return EBADF;
  if (int error = FindParent(path, dir, name)) return error;
  return (dir->mode & 0200) == 0 ? EACCES : 0;
}

// Swaps the node under an existing name in one step, so a lookup finds either the old file or the
// new one. A missing name, another inode or a link in that place gives ESTALE and leaves the tree
// unchanged. The old node lives on under its other names or open descriptors.
int MemoryHostFolder::ReplaceIfUnchanged(int fd, const std::string& path, const HostStat& old) {
  if (int error = Enter(Op::Replace)) return error;
  std::map<int, OpenFile>::iterator it;
  NodePtr dir;
  std::string_view name;
  if (int error = TemporaryAndFolder(fd, path, it, dir, name)) return error;
  auto existing = dir->children.find(name);
  // Only the very file old was taken of is replaced.
  if (existing == dir->children.end() || existing->second->inode != old.inode ||
      existing->second->kind != Kind::File) {
    return ESTALE;
  }
  --existing->second->links;
  ++it->second.node->links;
  existing->second = it->second.node;
  Touch(*dir);
  return 0;
}

// Unlike ReplaceIfUnchanged, this also takes a name that is still free, and replaces whatever is
// there except a folder.
int MemoryHostFolder::Publish(int fd, const std::string& path) {
  if (int error = Enter(Op::Publish)) return error;
  std::map<int, OpenFile>::iterator it;
  NodePtr dir;
  std::string_view name;
  if (int error = TemporaryAndFolder(fd, path, it, dir, name)) return error;
  auto existing = dir->children.find(name);
  if (existing != dir->children.end()) {
    if (existing->second->kind == Kind::Directory) return EISDIR;
    // Publishing again under the same name succeeds without touching link counts or times. A
    // different name would give the file a further hard link.
    if (existing->second == it->second.node) return 0;
    --existing->second->links;
  }
  ++it->second.node->links;
  if (existing != dir->children.end()) {
    existing->second = it->second.node;
  } else {
    dir->children.emplace(std::string(name), it->second.node);
  }
  Touch(*dir);
  return 0;
}

// There is nothing to bring to disk, so only the planned failure and the folder's existence decide
// the result.
int MemoryHostFolder::SyncDirectory(const std::string& dir) {
  if (int error = Enter(Op::SyncDirectory)) return error;
  NodePtr node;
  if (int error = Find(dir, true, node)) return error;
  return node->kind == Kind::Directory ? 0 : ENOTDIR;
}

int MemoryHostFolder::ResolveLink(const std::string& path, std::string& target) {
  if (int error = Enter(Op::ResolveLink)) return error;
  return Resolve(path, target);
}

// Follows links in the last place one by one, then clears the folders before it of links. A last
// part that does not exist is accepted, so the place of a file still to be created can be
// resolved, but its folder must exist. The root has no name to give and ends in ENOENT.
int MemoryHostFolder::Resolve(const std::string& path, std::string& target) const {
  std::string current = path;
  for (int depth = 0; depth < 40; ++depth) {
    NodePtr node;
    const int error = Find(current, false, node);
    if (error == ENOENT || (error == 0 && node->kind != Kind::Link)) {
      // Every link in the folders too: the path from the root without any.
      NodePtr parent;
      std::string_view name;
      if (FindParent(current, parent, name) != 0) return error == 0 ? ENOENT : error;
      std::vector<std::string> parts = SplitPath(current);
      parts.pop_back();
      std::string dir;
      // Each folder is resolved on top of a prefix that is already free of links. If "d" is a link
      // to "real", then for "d/f" the part "d" turns dir into "real", and "f" is joined to that.
      for (const std::string& part : parts) {
        std::string resolved;
        if (int e = Resolve(JoinHostPath(dir, part), resolved)) return e;
        dir = resolved;
      }
      target = JoinHostPath(dir, std::string(name));
      return 0;
    }
    if (error != 0) return error;
    if (!node->target.empty() && node->target.front() == '/') return EXDEV;
    current = node->target;
  }
  return ELOOP;
}

// Compares node pointers, not contents, so two equal files are not taken for one. Only real
// folders are entered; links are not, so a link to a folder above cannot send the search round in
// circles.
void MemoryHostFolder::FindNames(const NodePtr& dir, const std::string& dirPath,
                                 const NodePtr& file, std::vector<std::string>& names) const {
  for (const auto& [name, child] : dir->children) {
    const std::string path = JoinHostPath(dirPath, name);
    if (child == file) names.push_back(path);
    if (child->kind == Kind::Directory) FindNames(child, path, file, names);
  }
}

int MemoryHostFolder::FindHardLinks(const std::string& path, std::vector<std::string>& names,
                                    bool& complete, std::vector<std::string>* /*leftoversIn*/) {
  names.clear();
  complete = true;  // nothing is outside this root
  if (int error = Enter(Op::OtherNames)) return error;
  std::string self;
  NodePtr node;
  // The path may lead through links, while FindNames builds its paths from real folders only.
  // Resolving path first gives the form in which it appears among the names, so that it can be
  // removed from them.
  if (int error = Find(path, true, node)) return error;
  if (int error = Resolve(path, self)) return error;
  // One name means there is no other to look for, which saves the walk over the whole tree.
  if (node->links <= 1) return 0;
  FindNames(root_, "", node, names);
  names.erase(std::remove(names.begin(), names.end(), self), names.end());
  return 0;
}

// Far ahead of every change unless a test sets the lead, so no folder looks as if it changed
// this very moment.
int64_t MemoryHostFolder::NowNs() {
  return clockNs_ + clockLeadNs_;
}

// Copying a node copies its pointer to the contents, not the bytes; WritableData separates them at
// the first write. The copies map keeps hard links together: without it, a file with two names
// would become two separate files in the copy.
MemoryHostFolder::NodePtr MemoryHostFolder::CopyTree(const NodePtr& node,
                                                     std::map<const Node*, NodePtr>& copies) {
  // Only a node with more than one name can be met again; the rest need no record.
  const bool shared = node->links > 1;
  if (shared) {
    auto done = copies.find(node.get());
    if (done != copies.end()) return done->second;
  }
  auto copy = std::make_shared<Node>(*node);
  if (shared) copies.emplace(node.get(), copy);
  // The copied folder still points at the original children at this point, so each entry is
  // replaced by a copy of its own.
  for (auto& [name, child] : copy->children) child = CopyTree(child, copies);
  return copy;
}

std::unique_ptr<MemoryHostFolder> MemoryHostFolder::Clone() const {
  std::unique_ptr<MemoryHostFolder> copy(new MemoryHostFolder(*this));
  std::map<const Node*, NodePtr> copies;
  copy->root_ = CopyTree(root_, copies);
  // Open descriptors are not carried over, since their nodes belong to the tree that was copied
  // and a write through them would reach it.
  copy->open_.clear();
  return copy;
}

}  // namespace pc
