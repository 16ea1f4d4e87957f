/*
 * Keeps a folder tree in memory and answers host file operations on it, with errors that can be
 * planted for chosen calls. Paths are walked from the root through shared nodes, and an open
 * descriptor holds its node, so a file renamed or removed stays usable through it. The operations
 * on files and folders pass Enter, which counts the call and returns a planted error; the setup
 * and inspection methods bypass both it and the permission bits. Time is a counter that moves when
 * a folder's entries change, so it does not depend on the real clock.
 */
#include "pc/memory_host_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace pc {
namespace {

std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Empty parts and "." are dropped, while ".." is kept for Find: "a//./b/" gives a and b. An
  // empty path gives no parts, which means the root.
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(start, slash - start);
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    start = slash + 1;
  }
  return parts;
}

constexpr int64_t kTickNs = 1000000;  // every change moves the clock by 1 ms

}  // namespace

MemoryHostFolder::MemoryHostFolder() : root_(std::make_shared<Node>()) {
  root_->kind = Kind::Directory;
  root_->mode = 0755;
  root_->inode = nextInode_++;
}

MemoryHostFolder::~MemoryHostFolder() = default;

int MemoryHostFolder::Enter(Op op) {
  // Calls count from 1, failing ones included. A planted error is erased as it is returned, so it
  // strikes once and a retry can succeed.
  const int call = ++calls_[op];
  auto faults = faults_.find(op);
  if (faults == faults_.end()) return 0;
  auto fault = faults->second.find(call);
  if (fault == faults->second.end()) return 0;
  const int error = fault->second;
  faults->second.erase(fault);
  return error;
}

int MemoryHostFolder::Calls(Op op) const {
  auto it = calls_.find(op);
  return it == calls_.end() ? 0 : it->second;
}

void MemoryHostFolder::FailCall(Op op, int nth, int error) {
  // nth counts on from the calls already made: after 3 calls, nth 1 plants the error on call 4.
  faults_[op][Calls(op) + nth] = error;
}

int MemoryHostFolder::Find(const std::string& path, bool followLast, NodePtr& node,
                           int depth) const {
  // Each link followed goes one level deeper, so links that point at each other end here instead
  // of recursing forever.
  if (depth > 40) return ELOOP;
  const std::vector<std::string> parts = SplitPath(path);
  std::vector<NodePtr> trail{root_};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i] == "..") {
      if (trail.size() > 1) trail.pop_back();
      continue;
    }
    const Node& dir = *trail.back();
    if (dir.kind != Kind::Directory) return ENOTDIR;
    auto child = dir.children.find(parts[i]);
    if (child == dir.children.end()) return ENOENT;
    NodePtr next = child->second;
    // A link in the middle of a path is always followed, the last one only if followLast asks for
    // it. Its target is walked from the root, not from the link's folder, so targets have to be
    // written as paths from the root.
    if (next->kind == Kind::Link && (i + 1 < parts.size() || followLast)) {
      const int error = Find(next->target, true, next, depth + 1);
      if (error != 0) return error;
    }
    trail.push_back(next);
  }
  node = trail.back();
  return 0;
}

int MemoryHostFolder::FindParent(const std::string& path, NodePtr& parent,
                                 std::string& name) const {
  std::vector<std::string> parts = SplitPath(path);
  if (parts.empty()) return EINVAL;
  name = parts.back();
  parts.pop_back();
  std::string dir;
  for (const std::string& part : parts) dir = JoinHostPath(dir, part);
  // Only the folder has to exist, so the last name may be new. For "d/e/f" this finds "d/e" and
  // leaves "f" in name.
  const int error = Find(dir, true, parent);
  if (error != 0) return error;
  return parent->kind == Kind::Directory ? 0 : ENOTDIR;
}

void MemoryHostFolder::Touch(Node& dir) {
  clockNs_ += kTickNs;
  dir.mtimeNs = clockNs_;
}

void MemoryHostFolder::Insert(const std::string& path, NodePtr node) {
  NodePtr parent;
  std::string name;
  if (FindParent(path, parent, name) != 0) throw std::invalid_argument("no folder for " + path);
  // The node gets one tick and Touch adds another: with the clock at 4 ms the node is stamped 5 ms
  // and its folder 6 ms. An entry of the same name is replaced.
  clockNs_ += kTickNs;
  node->mtimeNs = clockNs_;
  node->inode = nextInode_++;
  parent->children[name] = std::move(node);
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
  node->data = bytes;
  node->mode = mode;
  Insert(path, std::move(node));
}

void MemoryHostFolder::AddSpecial(const std::string& path) {
  auto node = std::make_shared<Node>();
  node->kind = Kind::Special;
  Insert(path, std::move(node));
}

void MemoryHostFolder::AddSymlink(const std::string& path, const std::string& target) {
  auto node = std::make_shared<Node>();
  node->kind = Kind::Link;
  node->mode = 0777;
  node->target = target;
  Insert(path, std::move(node));
}

void MemoryHostFolder::Remove(const std::string& path) {
  NodePtr parent;
  std::string name;
  // A path that does not exist is passed over in silence, and the folder's time moves only if an
  // entry went.
  if (FindParent(path, parent, name) == 0 && parent->children.erase(name) > 0) Touch(*parent);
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
  return node->data;
}

uint32_t MemoryHostFolder::ModeOf(const std::string& path) const {
  NodePtr node;
  return Find(path, true, node) == 0 ? node->mode : 0;
}

std::vector<std::string> MemoryHostFolder::Names(const std::string& dir) const {
  std::vector<std::string> names;
  NodePtr node;
  if (Find(dir, true, node) != 0) return names;
  for (const auto& [name, child] : node->children) names.push_back(name);
  return names;
}

int MemoryHostFolder::ListDirectory(const std::string& dir, std::vector<HostEntry>& entries) {
  entries.clear();
  if (int error = Enter(Op::List)) return error;
  NodePtr node;
  if (int error = Find(dir, true, node)) return error;
  if (node->kind != Kind::Directory) return ENOTDIR;
  // Of the mode only the owner bits count: 0400 to list or read, 0200 to create, rename or remove
  // entries.
  if ((node->mode & 0400) == 0) return EACCES;
  for (const auto& [name, child] : node->children) {
    NodePtr target = child;
    HostEntryType type = HostEntryType::Other;
    // A link takes the type of what it ends at; one that ends nowhere or runs in a circle stays
    // Other and does not fail the listing.
    if (child->kind == Kind::Link && Find(child->target, true, target) != 0) target = nullptr;
    if (target && target->kind == Kind::File) type = HostEntryType::Regular;
    if (target && target->kind == Kind::Directory) type = HostEntryType::Directory;
    entries.push_back({name, type});
  }
  if (reverseListing_) std::reverse(entries.begin(), entries.end());
  return 0;
}

int MemoryHostFolder::Stat(const std::string& path, HostStat& stat) {
  if (int error = Enter(Op::Stat)) return error;
  NodePtr node;
  if (int error = Find(path, true, node)) return error;
  stat.type = node->kind == Kind::File        ? HostEntryType::Regular
              : node->kind == Kind::Directory ? HostEntryType::Directory
                                              : HostEntryType::Other;
  stat.ownerWritable = (node->mode & 0200) != 0;
  stat.mode = node->mode;
  stat.size = node->data.size();
  stat.mtimeNs = node->mtimeNs;
  // Only the inode and the number of entries go in, so one entry swapped for another leaves the
  // stamp as it was. The folder's mtimeNs does move then, so a caller has to compare both.
  stat.changeStamp = node->inode * 0x9E3779B97F4A7C15ull ^ node->children.size();
  return 0;
}

int MemoryHostFolder::OpenRead(const std::string& path, int& fd) {
  if (int error = Enter(Op::OpenRead)) return error;
  NodePtr node;
  if (int error = Find(path, true, node)) return error;
  if (node->kind == Kind::Directory) return EISDIR;
  if (node->kind != Kind::File) return EACCES;
  if ((node->mode & 0400) == 0) return EACCES;
  // Permission is tested at opening only, so a later change of mode does not stop reads through
  // fd. Numbers only go up, so a closed fd gives EBADF and never reaches another file.
  fd = nextFd_++;
  open_[fd] = OpenFile{node, 0, false};
  return 0;
}

int MemoryHostFolder::Read(int fd, uint8_t* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  if (int error = Enter(Op::Read)) return error;
  auto it = open_.find(fd);
  if (it == open_.end()) return EBADF;
  OpenFile& file = it->second;
  const std::string& data = file.node->data;
  // At the end of the data the call succeeds with got 0: a 10-byte file read 4 bytes at a time
  // gives 4, 4, 2 and then 0.
  if (file.position < data.size()) {
    got = std::min(size, data.size() - file.position);
    std::memcpy(buffer, data.data() + file.position, got);
    file.position += got;
  }
  return 0;
}

int MemoryHostFolder::CreateTemporary(const std::string& dir, std::string& path, int& fd) {
  if (int error = Enter(Op::CreateTemporary)) return error;
  NodePtr node;
  if (int error = Find(dir, true, node)) return error;
  if (node->kind != Kind::Directory) return ENOTDIR;
  if ((node->mode & 0200) == 0) return EACCES;
  std::string name;
  // Names already in the folder are stepped over, as Insert would replace the entry.
  do {
    name = ".fenro-" + std::to_string(++tempCounter_);
  } while (node->children.count(name) != 0);
  path = JoinHostPath(dir, name);
  auto file = std::make_shared<Node>();
  Insert(path, file);
  fd = nextFd_++;
  open_[fd] = OpenFile{file, 0, true};
  return 0;
}

int MemoryHostFolder::Write(int fd, const uint8_t* data, std::size_t size) {
  auto it = open_.find(fd);
  // Tested ahead of Enter, so a write to a bad descriptor is not counted and uses up no planted
  // error.
  if (it == open_.end() || !it->second.writable) return EBADF;
  const int error = Enter(Op::Write);
  // A failing write, as on a full disk, may still have written a part.
  const std::size_t count = error != 0 ? size / 2 : size;
  OpenFile& file = it->second;
  std::string& bytes = file.node->data;
  if (bytes.size() < file.position + count) bytes.resize(file.position + count);
  std::memcpy(bytes.data() + file.position, data, count);
  // The position moves by what was written even on error: a failing write of 10 bytes leaves 5,
  // and the next write goes on after them.
  file.position += count;
  return error;
}

int MemoryHostFolder::Flush(int fd) {
  if (int error = Enter(Op::Flush)) return error;
  return open_.count(fd) != 0 ? 0 : EBADF;
}

int MemoryHostFolder::Close(int fd) {
  const int error = Enter(Op::Close);
  // The descriptor goes even when an error is planted, so a second Close gives EBADF.
  if (open_.erase(fd) == 0) return EBADF;
  return error;
}

int MemoryHostFolder::SetMode(const std::string& path, uint32_t mode) {
  if (int error = Enter(Op::SetMode)) return error;
  NodePtr node;
  if (int error = Find(path, true, node)) return error;
  node->mode = mode;
  return 0;
}

int MemoryHostFolder::Rename(const std::string& from, const std::string& to) {
  if (int error = Enter(Op::Rename)) return error;
  NodePtr fromDir, toDir;
  std::string fromName, toName;
  if (int error = FindParent(from, fromDir, fromName)) return error;
  if (int error = FindParent(to, toDir, toName)) return error;
  auto source = fromDir->children.find(fromName);
  if (source == fromDir->children.end()) return ENOENT;
  if ((fromDir->mode & 0200) == 0 || (toDir->mode & 0200) == 0) return EACCES;
  auto existing = toDir->children.find(toName);
  if (existing != toDir->children.end() && existing->second->kind == Kind::Directory &&
      source->second->kind != Kind::Directory) {
    return EISDIR;
  }
  // The node is held and its old entry erased before the new one is set; the other order would
  // lose the file in a rename onto its own name. The node itself moves, so its inode, mode and
  // open descriptors carry over.
  NodePtr node = source->second;
  fromDir->children.erase(source);
  toDir->children[toName] = std::move(node);
  Touch(*fromDir);
  Touch(*toDir);
  return 0;
}

int MemoryHostFolder::Unlink(const std::string& path) {
  if (int error = Enter(Op::Unlink)) return error;
  NodePtr dir;
  std::string name;
  if (int error = FindParent(path, dir, name)) return error;
  auto entry = dir->children.find(name);
  if (entry == dir->children.end()) return ENOENT;
  if (entry->second->kind == Kind::Directory) return EISDIR;
  if ((dir->mode & 0200) == 0) return EACCES;
  // FindParent leaves the last name unresolved, so for a link this removes the link and not its
  // target.
  dir->children.erase(entry);
  Touch(*dir);
  return 0;
}

int MemoryHostFolder::SyncDirectory(const std::string& dir) {
  if (int error = Enter(Op::SyncDirectory)) return error;
  // Memory has nothing to flush, but a path that is missing or is no folder still fails.
  NodePtr node;
  if (int error = Find(dir, true, node)) return error;
  return node->kind == Kind::Directory ? 0 : ENOTDIR;
}

int MemoryHostFolder::ResolveLink(const std::string& path, std::string& target) {
  if (int error = Enter(Op::ResolveLink)) return error;
  std::string current = path;
  for (int depth = 0; depth < 40; ++depth) {
    NodePtr node;
    const int error = Find(current, false, node);
    // ENOENT ends the chain as well, so a link to a file not yet made gives that file's path: with
    // a linked to b, b to c, and no c, the answer for a is "c".
    if (error == ENOENT || (error == 0 && node->kind != Kind::Link)) {
      target = current;
      return 0;
    }
    if (error != 0) return error;
    current = node->target;
  }
  return ELOOP;
}

// Far ahead of every change unless a test sets the lead, so no folder looks as if it changed
// this very moment.
int64_t MemoryHostFolder::NowNs() {
  return clockNs_ + clockLeadNs_;
}

}  // namespace pc
