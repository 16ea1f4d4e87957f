// Drive C: on a host folder. DOS sees 8.3 names: each host name keeps its upper-case form when
// that is a valid 8.3 name and gets a VFAT-style alias otherwise (pc/dos_names.h); DOS names are
// resolved back through the same table, so ROMAN.KDF opens roman.kdf. Dot-files are not listed;
// folders below the root list "." and "..". Paths never leave the root.
//
// Each folder's table (host names, DOS names, types, sorted) is built from one read of the folder
// and kept until the folder changes, so a listing and every name lookup in it cost one read of
// the folder and one stat of it, whatever its size. Within a run an alias once given stays with
// its host name, and no other name is given it, even after that name is gone: a folder that
// changes never moves an alias to another file, as short names stored on a disk do not move.
//
// A created file is written to a nameless temporary file beside its target and put in place of
// the target only when it is closed and flushed without error, with the owner, group and mode of
// the file it replaces; a file with several names (hard links) gets the new file under each of
// them that still holds the old file. Any failure drops the temporary file and leaves the old
// file as it was; where the new file is in place but some other name of the old file could not
// be given it (outside the root, in a folder the user may not write, or not found), the close
// says so with kDosLinksSplit.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pc/dos_drive.h"
#include "pc/dos_names.h"
#include "pc/fcb_name_index.h"
#include "pc/front_coded_names.h"
#include "pc/host_folder.h"

namespace pc {

class HostDosDrive : public DosDrive {
 public:
  explicit HostDosDrive(std::unique_ptr<HostFolder> folder);
  // Discards the temporary files of created files that were never closed.
  ~HostDosDrive() override;
  HostDosDrive(const HostDosDrive&) = delete;
  HostDosDrive& operator=(const HostDosDrive&) = delete;

  std::string CurrentPath() const override;
  // DOS service 3Bh: kDosOk, or kDosPathNotFound when path names no folder on the drive.
  int ChangeDirectory(const std::string& path);

  int FindFirst(const std::string& pattern, uint8_t mask, DiskTransferArea& dta) override;
  int FindNext(DiskTransferArea& dta) override;
  // Leaves out the entries the folder's read showed are not directories, without a stat each.
  int FindFirstDirectory(const std::string& pattern, uint8_t mask, DiskTransferArea& dta) override;

  int OpenRead(const std::string& path, int& handle) override;
  int Create(const std::string& path, int& handle) override;
  int Read(int handle, uint8_t* buffer, std::size_t size, std::size_t& got) override;
  int Write(int handle, const uint8_t* data, std::size_t size) override;
  int Close(int handle) override;

  HostFolder& Folder() { return *folder_; }

  // The DOS path from the root ("FONTS\ROMAN.KDF") of an entry named by its host path from the
  // root ("fonts/roman.kdf", "/"-separated, no "." or ".."): each name as a listing shows it.
  // kDosOk; kDosPathNotFound when a folder on the way is not there; kDosFileNotFound when the
  // last name is not there or is one DOS does not see (a dot-file): dosPath then holds the DOS
  // path of the folders only, each followed by a backslash.
  int DosPathOf(const std::string& hostPath, std::string& dosPath);

 private:
  struct Entry {  // a named entry of a folder; its host name and alias are the table's
    HostEntryType type = HostEntryType::Other;
    bool present = true;  // false for a name gone since: its alias stays its own for the run
  };
  struct Table {
    std::string hostDir;
    bool loaded = false;
    // By host name, every name the folder held in this run; a listing below the root puts "."
    // and ".." first.
    FrontCodedNames names;
    std::vector<Entry> entries;
    std::vector<uint32_t> forms;  // the alias of each name, as AliasFromForm takes it
    FcbNameIndex byFcb;           // positions in entries, by DOS name, of the aliases given
    // The aliases are given as they are asked for: a listing that stops after 200 names works
    // out no more; a lookup by DOS name, a new read and dropping the index give them all first.
    AliasAssigner aliases;
    // Readers of names: for the listing and HostName, for the index's clash checks, and for the
    // aliases given in order.
    mutable FrontCodedNames::Reader reader;
    mutable FrontCodedNames::Reader probe;
    mutable FrontCodedNames::Reader aliasReader;
    int64_t mtimeNs = 0;
    uint64_t changeStamp = 0;
    bool racy = false;  // read so soon after a change that a later one could share its mtime
    uint64_t lastUse = 0;
  };
  struct DosTime {  // a host time in whole seconds as DOS packs it
    int64_t seconds = INT64_MIN;
    uint16_t time = 0;
    uint16_t date = 0;
  };
  struct Location {  // a resolved folder
    uint32_t id = 0;
    std::string hostDir;
  };
  struct OpenFile {
    bool writing = false;
    bool fdOpen = false;
    bool failed = false;  // a write failed: the temporary file is gone, the close reports it
    int fd = -1;
    std::string targetPath;
    std::string targetDir;
    std::vector<std::string> otherNames;  // further names of the replaced file
    bool split = false;                   // some of those names could not be found
    bool replacing = false;               // old is the stat of the file replaced
    HostStat old;
    uint32_t dirId = 0;
  };

  // Splits a DOS path into the DOS names of its folders, from the root, and its last component
  // (not interpreted). "." and ".." are applied as they come; ".." at the root fails.
  int ParsePath(const std::string& path, std::vector<std::string>& dirs, std::string& last) const;
  static int AppendFolder(std::vector<std::string>& dirs, std::string_view part);
  // ParsePath, and the folder found on the host.
  int ResolvePath(const std::string& path, Location& folder, std::string& last);
  // ResolvePath for a file: its folder, the folder's table and the file's DOS name.
  int ResolveFile(const std::string& path, Location& folder, Table*& table, std::string& name);
  // ResolveFile for a file to be created: where the folder's table, read before, names a file
  // that is still there, that is the file, without a new read of the folder (which a Save in a
  // folder of a million entries would otherwise pay each time, as every Save changes it).
  int ResolveReplaced(const std::string& path, Location& folder, Table*& table, std::string& name);
  int ResolveFolders(const std::vector<std::string>& dosDirs, Location& folder);
  uint32_t IdFor(const std::string& hostDir);
  // The folder's table, rebuilt when the folder changed (validate) or was dropped.
  Table* GetTable(uint32_t id, bool validate);
  int BuildTable(Table& table, const HostStat& dirStat);
  void EvictTables();
  // The entry holding a DOS name, a name gone from the folder included (its open fails).
  static const Entry* Lookup(Table& table, const FcbName& name);
  // Lasts until the table is read from again.
  static std::string_view HostName(const Table& table, const Entry& entry);
  static FcbName DosName(Table& table, std::size_t at);
  // The alias of name at given, or every alias.
  static void SettleAlias(Table& table, std::size_t at);
  static void FinishAliases(Table& table);
  int StartSearch(const std::string& pattern, uint8_t mask, bool directoriesOnly,
                  DiskTransferArea& dta);
  int ContinueSearch(DiskTransferArea& dta);
  void Discard(OpenFile& file);
  int FinishCreated(OpenFile& file);
  int KeepOwnership(const OpenFile& file);
  void ForgetTable(const std::string& hostDir);
  int NewHandle(OpenFile file);

  std::unique_ptr<HostFolder> folder_;
  std::vector<std::string> current_;  // DOS names of the current folder, from the root
  std::deque<Table> tables_;          // by folder id - 1
  std::unordered_map<std::string, uint32_t> idByHostDir_;
  uint64_t useCounter_ = 0;
  DosTime lastTime_;      // the last time a search gave
  std::string statPath_;  // the path of the entry a search stats, kept to spare an allocation each
  std::map<int, OpenFile> files_;
  int nextHandle_ = 5;  // DOS handles 0-4 are the standard devices
};

}  // namespace pc
