// The records of what a Save may leave under a hidden name if it is killed, written before the
// name is made, in the user's own folder of records, where the next Save in that folder finds
// them. Each record is a small file of its own, locked by the process that wrote it for as long
// as that process lives: a record nobody holds is a killed Save's. A record needs no extended
// attributes on the saved folder's file system, and names nobody can guess are found through it,
// so a Save whose fixed hidden names another user took still leaves nothing for good.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// Which hidden name of which folder, and which files it may hold: the Save's own new file and,
// once it is swapped out for it, the old one. No files at all where the name is one nobody can
// guess, made after the record: whatever is there is the Save's own.
struct LeftoverRecord {
  uint64_t folderDevice = 0;
  uint64_t folderInode = 0;
  std::string name;
  std::vector<uint64_t> inodes;
  // Where the record is of the names a Save is to give its new file once it is published (the
  // hard links of the old one): those names, as paths beneath the root (the folder above), each
  // with the inode of the file it holds, and inodes the new file's and the one it replaces (which
  // the name still holds where the kill came before the new file was put in place). The next
  // Save of the font gives them its own.
  struct Link {
    std::string path;
    uint64_t inode = 0;
  };
  std::vector<Link> links;

  std::string Format() const;
  // False for anything but a whole record in Format's form.
  static bool Parse(std::string_view text, LeftoverRecord& record);
};

class LeftoverRecords {
 public:
  // The records are kept in folder, made when the first is written; with "" none are kept (and
  // a killed Save's leftover under a name only it knew stays).
  explicit LeftoverRecords(std::string folder) : folder_(std::move(folder)) {}
  ~LeftoverRecords();
  LeftoverRecords(const LeftoverRecords&) = delete;
  LeftoverRecords& operator=(const LeftoverRecords&) = delete;

  // The user's folder of records: fenro/saves under $XDG_STATE_HOME, or ~/.local/state.
  static std::string UserFolder();

  // Writes record and holds it: an id for Rewrite and Drop, or -1 where it could not be written
  // (the Save goes on without it).
  int Keep(const LeftoverRecord& record);
  // The record of id now says record (the Save moved on to another name, or another file).
  void Rewrite(int id, const LeftoverRecord& record);
  // The leftover it told of is gone: so is the record.
  void Drop(int id);

  // Every record of the folder of that device and inode that no living process holds is handed
  // to remove, which removes what it can of its leftover, and then goes. Records made unreadable
  // by a kill while they were written go too.
  using Remover = std::function<void(const LeftoverRecord&)>;
  void Sweep(uint64_t folderDevice, uint64_t folderInode, const Remover& remove);
  // The record of the names a killed Save left on the old file, where that Save's new file is
  // the file of inode beneath the root of that device and inode, and its id for Remove. False
  // where none is.
  bool FindLinks(uint64_t rootDevice, uint64_t rootInode, uint64_t inode, LeftoverRecord& record,
                 std::string& id);
  // A record FindLinks found goes, once another holds what it told (or it tells nothing now).
  void Remove(const std::string& id);

 private:
  int OpenFolder(bool create);
  // Hands every record nobody holds to take, with its id, which says whether it goes.
  void Visit(const std::function<bool(const LeftoverRecord&, const char* id)>& take);

  std::string folder_;
  std::map<int, std::string> kept_;  // by descriptor, the file names of the records held
};

}  // namespace pc
