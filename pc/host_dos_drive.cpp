#include "pc/host_dos_drive.h"

#include <time.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "pc/folder_runs.h"

namespace pc {
namespace {

// Byte 0 of a search's transfer area: the drive number of C:, as DOS keeps it there.
constexpr uint8_t kSearchDrive = 3;
constexpr std::size_t kPatternAt = 1;       // 11 bytes
constexpr std::size_t kMaskAt = 12;         // 1 byte: the mask, and kDirectoriesOnly
constexpr uint8_t kDirectoriesOnly = 0x80;  // no DOS attribute uses this bit
constexpr std::size_t kIndexAt = 13;        // 4 bytes: the next entry to look at
constexpr std::size_t kFolderAt = 17;       // 4 bytes: the folder's id
constexpr std::size_t kMaxLoadedTables = 8;
// How long after a change a folder may change again under the same mtime: the kernel stamps
// changes with a clock that moves once a tick (10 ms at most, doubled here for safety); a file
// system that keeps whole seconds rounds to them (FAT to two). A folder read later than that
// after its last change cannot change unseen, so its table is trusted until its mtime moves; one
// read sooner is read again when next looked at.
int64_t SameStampWindowNs(int64_t mtimeNs) {
  constexpr int64_t kSecond = 1000000000;
  return mtimeNs % kSecond == 0 ? 2 * kSecond : 20000000;
}

// The DOS names of "." and "..", which lead a listing below the root.
constexpr std::array<FcbName, 2> kDotFcbs = {
    FcbName{'.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '},
    FcbName{'.', '.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}};

bool MatchesFcbExtension(const FcbName& pattern, const std::array<char, 3>& ext) {
  for (std::size_t i = 0; i < ext.size(); ++i) {
    if (pattern[8 + i] != '?' && pattern[8 + i] != ext[i]) return false;
  }
  return true;
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

void Put32(DiskTransferArea& dta, std::size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) dta.bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t Get32(const DiskTransferArea& dta, std::size_t at) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(dta.bytes[at + i]) << (8 * i);
  return value;
}

void Put16(DiskTransferArea& dta, std::size_t at, uint16_t value) {
  dta.bytes[at] = static_cast<uint8_t>(value);
  dta.bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// DOS packs a local time as hhhhhmmm mmmsssss (seconds / 2) and a date as yyyyyyym mmmddddd
// (years from 1980); times outside 1980..2107 are clamped.
void PackDosTime(int64_t seconds, uint16_t& time, uint16_t& date) {
  const auto hostSeconds = static_cast<time_t>(seconds);
  tm local{};
  time = 0;
  date = (1 << 5) | 1;  // 1 January 1980
  if (localtime_r(&hostSeconds, &local) != nullptr && local.tm_year >= 80) {
    const int year = std::min(local.tm_year - 80, 127);
    date = static_cast<uint16_t>((year << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  }
}

int OpenError(int error) {
  if (error == ENOENT) return kDosFileNotFound;
  if (error == ENOTDIR) return kDosPathNotFound;
  return kDosAccessDenied;
}

int CreateError(int error) {
  if (error == ENOENT || error == ENOTDIR) return kDosPathNotFound;
  return kDosAccessDenied;
}

}  // namespace

HostDosDrive::HostDosDrive(std::unique_ptr<HostFolder> folder) : folder_(std::move(folder)) {
  IdFor("");  // the root is folder 1
}

HostDosDrive::~HostDosDrive() {
  for (auto& [handle, file] : files_) {
    if (file.writing) {
      Discard(file);
    } else if (file.fdOpen) {
      folder_->Close(file.fd);
    }
  }
}

std::string HostDosDrive::CurrentPath() const {
  std::string path;
  for (const std::string& name : current_) {
    if (!path.empty()) path.push_back('\\');
    path += name;
  }
  return path;
}

// --- Folders and their tables ---

uint32_t HostDosDrive::IdFor(const std::string& hostDir) {
  auto it = idByHostDir_.find(hostDir);
  if (it != idByHostDir_.end()) return it->second;
  tables_.emplace_back();
  tables_.back().hostDir = hostDir;
  const auto id = static_cast<uint32_t>(tables_.size());
  idByHostDir_.emplace(hostDir, id);
  return id;
}

HostDosDrive::Table* HostDosDrive::GetTable(uint32_t id, bool validate) {
  if (id == 0 || id > tables_.size()) return nullptr;
  Table& table = tables_[id - 1];
  table.lastUse = ++useCounter_;
  if (table.loaded && !validate) return &table;
  HostStat dirStat;
  if (folder_->Stat(table.hostDir, dirStat) != 0 || dirStat.type != HostEntryType::Directory) {
    return nullptr;
  }
  if (table.loaded && !table.racy && table.mtimeNs == dirStat.mtimeNs &&
      table.changeStamp == dirStat.changeStamp) {
    return &table;
  }
  if (BuildTable(table, dirStat) != 0) return nullptr;
  EvictTables();
  return &table;
}

namespace {

class ReaderSource : public NameSource {
 public:
  explicit ReaderSource(FrontCodedNames::Reader& reader) : reader_(reader) {}
  std::string_view Name(std::size_t i) override { return reader_.Name(i); }

 private:
  FrontCodedNames::Reader& reader_;
};

}  // namespace

int HostDosDrive::BuildTable(Table& table, const HostStat& dirStat) {
  // The names held give the aliases they would have had from the first read on, before the read
  // brings others that could take them.
  FinishAliases(table);
  table.loaded = false;
  const int64_t readStartNs = folder_->NowNs();
  // The folder as it is now, in sorted runs.
  std::vector<FolderRun> runs;
  if (int error = ReadFolderRuns(*folder_, table.hostDir, runs)) return error;
  bool tooBig = false;

  // Merged with every name the folder held before in this run, by host name: a name seen before
  // keeps its alias, also when it is gone now (it is kept, marked gone, so no other name takes
  // its alias); only names new to the folder are given aliases.
  FrontCodedNames names;
  std::vector<Entry> entries;
  std::vector<uint32_t> forms;
  if (runs.size() == 1 && table.entries.empty()) {
    names = std::move(runs[0].names);
    entries.reserve(runs[0].types.size());
    for (HostEntryType type : runs[0].types) entries.push_back({type, true});
    forms.assign(entries.size(), kNoForm);
  } else {
    struct Source {
      FrontCodedNames::Reader reader;
      std::size_t at;
      std::size_t size;
      std::string_view name;
      const FolderRun* run;  // null for the names held before
    };
    std::vector<Source> sources;
    for (const FolderRun& run : runs) {
      sources.push_back({FrontCodedNames::Reader(&run.names), 0, run.names.Size(), {}, &run});
    }
    sources.push_back(
        {FrontCodedNames::Reader(&table.names), 0, table.entries.size(), {}, nullptr});
    // Room for all, so nothing is moved while the runs are still held: the merged names take
    // about as many bytes as the runs, as they share at least as much with their neighbours.
    std::size_t bytes = table.names.ByteSize();
    std::size_t count = table.entries.size();
    for (const FolderRun& run : runs) {
      bytes += run.names.ByteSize();
      count += run.names.Size();
    }
    names.Reserve(bytes + bytes / 16, count);
    entries.reserve(count);
    forms.reserve(count);
    // A tournament of the sources, the least name winning: each name taken costs one match per
    // level, against the losers kept on the way up from its source.
    std::size_t leaves = 2;
    while (leaves < sources.size()) leaves *= 2;
    const auto done = [&](std::size_t s) {
      return s >= sources.size() || sources[s].at >= sources[s].size;
    };
    const auto beats = [&](std::size_t a, std::size_t b) {
      if (done(a)) return false;
      if (done(b)) return true;
      return sources[a].name < sources[b].name;
    };
    for (Source& source : sources) {
      if (source.size != 0) source.name = source.reader.Name(0);
    }
    std::vector<std::size_t> losers(leaves);  // by match, 1 the final; losers[0] unused
    std::size_t winner = 0;
    {
      std::vector<std::size_t> winners(2 * leaves);
      for (std::size_t s = 0; s < leaves; ++s) winners[leaves + s] = s;
      for (std::size_t n = leaves - 1; n >= 1; --n) {
        const std::size_t a = winners[2 * n];
        const std::size_t b = winners[2 * n + 1];
        winners[n] = beats(b, a) ? b : a;
        losers[n] = winners[n] == a ? b : a;
      }
      winner = winners[1];
    }
    std::string name;
    while (!done(winner)) {
      name.assign(sources[winner].name);
      Entry entry{HostEntryType::Other, false};
      uint32_t form = kNoForm;
      // Every source holding this name: the folder's read gives the kind, the names held
      // before the alias. A name read twice (the folder changed during the read) is one entry.
      while (!done(winner) && sources[winner].name == name) {
        Source& source = sources[winner];
        if (source.run != nullptr) {
          entry = {source.run->types[source.at], true};
        } else {
          form = table.forms[source.at];
          if (!entry.present) entry.type = table.entries[source.at].type;
        }
        if (++source.at < source.size) source.name = source.reader.Name(source.at);
        for (std::size_t n = (leaves + winner) / 2; n >= 1; n /= 2) {
          if (beats(losers[n], winner)) std::swap(losers[n], winner);
        }
      }
      tooBig = !names.Append(name) || tooBig;
      entries.push_back(entry);
      forms.push_back(form);
    }
  }
  runs = {};
  if (tooBig) return EOVERFLOW;
  names.ShrinkToFit();
  table.names = std::move(names);
  table.entries = std::move(entries);
  table.forms = std::move(forms);
  table.reader = FrontCodedNames::Reader(&table.names);
  table.probe = FrontCodedNames::Reader(&table.names);
  table.aliasReader = FrontCodedNames::Reader(&table.names);
  ReaderSource inOrder(table.aliasReader);
  ReaderSource probe(table.probe);
  if (!table.aliases.Start({inOrder, probe, table.forms, table.byFcb}, table.entries.size())) {
    return EOVERFLOW;
  }
  table.mtimeNs = dirStat.mtimeNs;
  table.changeStamp = dirStat.changeStamp;
  table.racy = readStartNs - dirStat.mtimeNs < SameStampWindowNs(dirStat.mtimeNs);
  table.loaded = true;
  return 0;
}

void HostDosDrive::EvictTables() {
  std::size_t loaded = 0;
  for (const Table& table : tables_) loaded += table.loaded ? 1 : 0;
  while (loaded > kMaxLoadedTables) {
    Table* oldest = nullptr;
    for (Table& table : tables_) {
      if (table.loaded && (oldest == nullptr || table.lastUse < oldest->lastUse)) oldest = &table;
    }
    // The names and their aliases stay, as a disk keeps its short names: a folder read again
    // later gives each name the alias it had. Only the index is rebuilt then.
    FinishAliases(*oldest);
    oldest->loaded = false;
    oldest->byFcb = {};
    --loaded;
  }
}

const HostDosDrive::Entry* HostDosDrive::Lookup(Table& table, const FcbName& name) {
  FinishAliases(table);  // any name may hold it
  const uint32_t at = table.byFcb.Find(
      name, [&table](uint32_t i) { return AliasFromForm(table.probe.Name(i), table.forms[i]); });
  return at == FcbNameIndex::kNone ? nullptr : &table.entries[at];
}

std::string_view HostDosDrive::HostName(const Table& table, const Entry& entry) {
  return table.reader.Name(static_cast<std::size_t>(&entry - table.entries.data()));
}

FcbName HostDosDrive::DosName(Table& table, std::size_t at) {
  SettleAlias(table, at);
  return AliasFromForm(table.reader.Name(at), table.forms[at]);
}

void HostDosDrive::SettleAlias(Table& table, std::size_t at) {
  ReaderSource names(table.aliasReader);
  ReaderSource probe(table.probe);
  table.aliases.Settle({names, probe, table.forms, table.byFcb}, at);
}

void HostDosDrive::FinishAliases(Table& table) {
  if (table.aliases.Finished()) return;
  ReaderSource names(table.aliasReader);
  ReaderSource probe(table.probe);
  table.aliases.Finish({names, probe, table.forms, table.byFcb});
}

// --- Paths ---

int HostDosDrive::ParsePath(const std::string& path, std::vector<std::string>& dirs,
                            std::string& last) const {
  std::string_view rest = path;
  if (rest.size() >= 2 && rest[1] == ':') {
    if (rest[0] != 'C' && rest[0] != 'c') return kDosPathNotFound;
    rest.remove_prefix(2);
  }
  dirs.clear();
  if (!rest.empty() && IsSeparator(rest.front())) {
    rest.remove_prefix(1);
  } else {
    dirs = current_;
  }
  std::size_t start = 0;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (!IsSeparator(rest[i])) continue;
    if (int error = AppendFolder(dirs, rest.substr(start, i - start))) return error;
    start = i + 1;
  }
  last = std::string(rest.substr(start));
  return kDosOk;
}

int HostDosDrive::AppendFolder(std::vector<std::string>& dirs, std::string_view part) {
  if (part == ".") return kDosOk;
  if (part == "..") {
    if (dirs.empty()) return kDosPathNotFound;  // never above the root
    dirs.pop_back();
    return kDosOk;
  }
  std::string name;
  if (!NormalizeDosName(part, name)) return kDosPathNotFound;
  dirs.push_back(std::move(name));
  return kDosOk;
}

int HostDosDrive::ResolvePath(const std::string& path, Location& folder, std::string& last) {
  std::vector<std::string> dirs;
  if (int error = ParsePath(path, dirs, last)) return error;
  return ResolveFolders(dirs, folder);
}

int HostDosDrive::ResolveFolders(const std::vector<std::string>& dosDirs, Location& folder) {
  std::string hostDir;
  uint32_t id = IdFor(hostDir);
  for (const std::string& name : dosDirs) {
    Table* table = GetTable(id, true);
    if (table == nullptr) return kDosPathNotFound;
    const Entry* entry = Lookup(*table, ToFcbName(name));
    if (entry == nullptr || entry->type != HostEntryType::Directory) return kDosPathNotFound;
    hostDir = JoinHostPath(hostDir, std::string(HostName(*table, *entry)));
    id = IdFor(hostDir);
  }
  folder.id = id;
  folder.hostDir = hostDir;
  return kDosOk;
}

int HostDosDrive::DosPathOf(const std::string& hostPath, std::string& dosPath) {
  dosPath.clear();
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t slash; (slash = hostPath.find('/', start)) != std::string::npos;
       start = slash + 1) {
    parts.push_back(hostPath.substr(start, slash - start));
  }
  parts.push_back(hostPath.substr(start));
  std::string hostDir;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    const int missing = last ? kDosFileNotFound : kDosPathNotFound;
    Table* table = GetTable(IdFor(hostDir), true);
    if (table == nullptr) return kDosPathNotFound;
    // Once, at start: a walk through the folder's names is cheap enough.
    std::size_t at = 0;
    while (at < table->entries.size() && table->reader.Name(at) != parts[i]) ++at;
    if (at == table->entries.size() || !table->entries[at].present) return missing;
    if (!last && table->entries[at].type != HostEntryType::Directory) return kDosPathNotFound;
    dosPath += FromFcbName(DosName(*table, at));
    if (!last) dosPath += '\\';
    hostDir = JoinHostPath(hostDir, parts[i]);
  }
  return kDosOk;
}

int HostDosDrive::ChangeDirectory(const std::string& path) {
  std::vector<std::string> dirs;
  std::string last;
  if (int error = ParsePath(path, dirs, last)) return error;
  if (!last.empty()) {
    if (int error = AppendFolder(dirs, last)) return error;
  }
  Location folder;
  if (int error = ResolveFolders(dirs, folder)) return error;
  current_ = std::move(dirs);
  return kDosOk;
}

// --- Find first and next ---

int HostDosDrive::FindFirst(const std::string& pattern, uint8_t mask, DiskTransferArea& dta) {
  return StartSearch(pattern, mask, false, dta);
}

int HostDosDrive::FindFirstDirectory(const std::string& pattern, uint8_t mask,
                                     DiskTransferArea& dta) {
  return StartSearch(pattern, mask, true, dta);
}

int HostDosDrive::StartSearch(const std::string& pattern, uint8_t mask, bool directoriesOnly,
                              DiskTransferArea& dta) {
  Location folder;
  std::string last;
  if (int error = ResolvePath(pattern, folder, last)) return error;
  FcbName fcb;
  if (!ToFcbPattern(last, fcb)) return kDosFileNotFound;
  if (GetTable(folder.id, true) == nullptr) return kDosPathNotFound;
  dta.bytes.fill(0);
  dta.bytes[0] = kSearchDrive;
  std::copy(fcb.begin(), fcb.end(), dta.bytes.begin() + kPatternAt);
  dta.bytes[kMaskAt] =
      static_cast<uint8_t>((mask & ~kDirectoriesOnly) | (directoriesOnly ? kDirectoriesOnly : 0));
  Put32(dta, kIndexAt, 0);
  Put32(dta, kFolderAt, folder.id);
  return ContinueSearch(dta);
}

int HostDosDrive::FindNext(DiskTransferArea& dta) {
  if (dta.bytes[0] != kSearchDrive) return kDosNoMoreFiles;
  return ContinueSearch(dta);
}

int HostDosDrive::ContinueSearch(DiskTransferArea& dta) {
  // The search goes on in the table the first call found; it is looked at again, and rebuilt if
  // the folder changed, only by the next FindFirst or lookup in that folder.
  const uint32_t id = Get32(dta, kFolderAt);
  Table* table = GetTable(id, false);
  if (table == nullptr) return kDosNoMoreFiles;
  FcbName pattern;
  std::copy_n(dta.bytes.begin() + kPatternAt, pattern.size(), pattern.begin());
  const uint8_t mask = dta.bytes[kMaskAt] & ~kDirectoriesOnly;
  const bool directoriesOnly = (dta.bytes[kMaskAt] & kDirectoriesOnly) != 0;
  // A pattern with a fixed extension rules most names out by their extension alone.
  const bool byExtension = pattern[8] != '?' || pattern[9] != '?' || pattern[10] != '?';
  // Below the root the listing starts with "." and "..", then come the named entries.
  const std::size_t dots = table->hostDir.empty() ? 0 : 2;
  const std::size_t size = dots + table->entries.size();
  for (std::size_t i = Get32(dta, kIndexAt); i < size; ++i) {
    const Entry* entry = i < dots ? nullptr : &table->entries[i - dots];
    if (entry != nullptr && !entry->present) continue;  // gone; its alias stays reserved
    const bool isDir = entry == nullptr || entry->type == HostEntryType::Directory;
    if (directoriesOnly && !isDir) continue;  // known from the read: no stat
    if (entry != nullptr && byExtension) {
      const std::array<char, 3> ext = AliasExtension(HostName(*table, *entry));
      if (!MatchesFcbExtension(pattern, ext)) continue;
    }
    const FcbName fcb = entry != nullptr ? DosName(*table, i - dots) : kDotFcbs[i];
    if (!MatchesFcbPattern(pattern, fcb)) continue;
    if (!AttributeAllowed(isDir ? kAttrDirectory : kAttrArchive, mask)) continue;
    // "." and ".." show the times of their folders; both are always plain directories, so a
    // read-only parent never hides the way up.
    if (entry != nullptr) {
      statPath_ = table->hostDir;
      if (!statPath_.empty()) statPath_.push_back('/');
      statPath_.append(HostName(*table, *entry));
    } else {
      statPath_ = i == 0 ? table->hostDir : HostParent(table->hostDir);
    }
    HostStat stat;
    // A link that leads outside the root is listed, so the user sees it, as a file that cannot be
    // opened; anything else that fails is gone since the folder was read.
    if (const int error = folder_->Stat(statPath_, stat); error != 0 && error != EXDEV) continue;
    uint8_t attribute = kAttrDirectory;
    if (!isDir) attribute = kAttrArchive | (stat.ownerWritable ? 0 : kAttrReadOnly);
    dta.bytes[21] = attribute;
    // Files copied or unpacked together share their second; its local time is worked out once.
    const int64_t seconds = stat.mtimeNs / 1000000000;
    if (seconds != lastTime_.seconds) {
      lastTime_.seconds = seconds;
      PackDosTime(seconds, lastTime_.time, lastTime_.date);
    }
    Put16(dta, 22, lastTime_.time);
    Put16(dta, 24, lastTime_.date);
    Put32(dta, 26, static_cast<uint32_t>(isDir ? 0 : std::min<uint64_t>(stat.size, 0xFFFFFFFFu)));
    const std::string name = FromFcbName(fcb);
    std::fill(dta.bytes.begin() + 30, dta.bytes.end(), 0);
    std::copy(name.begin(), name.end(), dta.bytes.begin() + 30);
    Put32(dta, kIndexAt, static_cast<uint32_t>(i + 1));
    return kDosOk;
  }
  Put32(dta, kIndexAt, static_cast<uint32_t>(size));
  return kDosNoMoreFiles;
}

// --- Files ---

int HostDosDrive::NewHandle(OpenFile file) {
  while (files_.count(nextHandle_) != 0 || nextHandle_ < 5) {
    nextHandle_ = nextHandle_ < 5 ? 5 : nextHandle_ + 1;
  }
  const int handle = nextHandle_++;
  if (nextHandle_ > 0xFFFF) nextHandle_ = 5;
  files_.emplace(handle, std::move(file));
  return handle;
}

int HostDosDrive::ResolveFile(const std::string& path, Location& folder, Table*& table,
                              std::string& name) {
  std::string last;
  if (int error = ResolvePath(path, folder, last)) return error;
  if (!NormalizeDosName(last, name)) return kDosFileNotFound;
  table = GetTable(folder.id, true);
  return table == nullptr ? kDosPathNotFound : kDosOk;
}

int HostDosDrive::OpenRead(const std::string& path, int& handle) {
  Location folder;
  Table* table = nullptr;
  std::string name;
  if (int error = ResolveFile(path, folder, table, name)) return error;
  const Entry* entry = Lookup(*table, ToFcbName(name));
  if (entry == nullptr) return kDosFileNotFound;
  if (entry->type != HostEntryType::Regular) return kDosAccessDenied;
  OpenFile file;
  const std::string hostPath = JoinHostPath(folder.hostDir, std::string(HostName(*table, *entry)));
  if (int error = folder_->OpenRead(hostPath, file.fd)) {
    return OpenError(error);
  }
  file.fdOpen = true;
  handle = NewHandle(std::move(file));
  return kDosOk;
}

int HostDosDrive::ResolveReplaced(const std::string& path, Location& folder, Table*& table,
                                  std::string& name) {
  std::string last;
  if (int error = ResolvePath(path, folder, last)) return error;
  if (!NormalizeDosName(last, name)) return kDosFileNotFound;
  // A DOS name the table gave a file stays that file's for the run, whatever names the folder
  // gained since; so while that file is still there, a read of the folder would find it again.
  table = GetTable(folder.id, false);
  if (table != nullptr) {
    const Entry* entry = Lookup(*table, ToFcbName(name));
    HostStat stat;
    if (entry != nullptr && entry->present && entry->type == HostEntryType::Regular &&
        folder_->Stat(JoinHostPath(folder.hostDir, std::string(HostName(*table, *entry))), stat) ==
            0 &&
        stat.type == HostEntryType::Regular) {
      return kDosOk;
    }
  }
  table = GetTable(folder.id, true);
  return table == nullptr ? kDosPathNotFound : kDosOk;
}

int HostDosDrive::Create(const std::string& path, int& handle) {
  Location folder;
  Table* table = nullptr;
  std::string name;
  if (int error = ResolveReplaced(path, folder, table, name)) return error;
  OpenFile file;
  file.writing = true;
  file.dirId = folder.id;
  const Entry* entry = Lookup(*table, ToFcbName(name));
  if (entry != nullptr && !entry->present) {
    // The file has gone since the program read the folder, but its alias still names it alone:
    // a Save under that name makes it again under its own host name.
    file.targetPath = JoinHostPath(folder.hostDir, std::string(HostName(*table, *entry)));
  } else if (entry != nullptr) {
    // Replacing a file: only a regular file its owner may write, as DOS refuses a read-only one.
    // A link that leads outside the root is no such file.
    if (entry->type != HostEntryType::Regular) return kDosAccessDenied;
    const std::string hostPath =
        JoinHostPath(folder.hostDir, std::string(HostName(*table, *entry)));
    HostStat stat;
    if (folder_->Stat(hostPath, stat) != 0 || stat.type != HostEntryType::Regular ||
        !stat.ownerWritable) {
      return kDosAccessDenied;
    }
    // Through a symbolic link the real file is replaced, and the link stays.
    if (folder_->ResolveLink(hostPath, file.targetPath) != 0) return kDosAccessDenied;
    if (stat.linkCount > 1) {
      bool complete = true;
      if (folder_->OtherNames(file.targetPath, file.otherNames, complete) != 0) {
        return kDosAccessDenied;
      }
      file.split = !complete;  // some names are out of reach: they keep the old file
    }
    file.replacing = true;
    file.old = stat;
  } else {
    file.targetPath = JoinHostPath(folder.hostDir, name);  // upper case, as the program gave it
  }
  file.targetDir = HostParent(file.targetPath);
  // The new content is readable by its owner alone until it has the old file's owner and mode;
  // a new file gets the mode any new file gets.
  const uint32_t mode = file.replacing ? 0600 : 0666;
  if (int error = folder_->CreateTemporary(file.targetDir, mode, file.fd)) {
    return CreateError(error);
  }
  file.fdOpen = true;
  handle = NewHandle(std::move(file));
  return kDosOk;
}

int HostDosDrive::Read(int handle, uint8_t* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  auto it = files_.find(handle);
  if (it == files_.end()) return kDosInvalidHandle;
  if (it->second.writing) return kDosAccessDenied;
  return folder_->Read(it->second.fd, buffer, size, got) == 0 ? kDosOk : kDosReadFault;
}

int HostDosDrive::Write(int handle, const uint8_t* data, std::size_t size) {
  auto it = files_.find(handle);
  if (it == files_.end()) return kDosInvalidHandle;
  OpenFile& file = it->second;
  if (!file.writing) return kDosAccessDenied;
  if (file.failed) return kDosWriteFault;
  if (folder_->Write(file.fd, data, size) != 0) {
    Discard(file);
    file.failed = true;
    return kDosWriteFault;
  }
  return kDosOk;
}

int HostDosDrive::Close(int handle) {
  auto it = files_.find(handle);
  if (it == files_.end()) return kDosInvalidHandle;
  OpenFile file = std::move(it->second);
  files_.erase(it);
  if (!file.writing) {
    folder_->Close(file.fd);  // nothing was changed, so nothing can be lost
    return kDosOk;
  }
  return FinishCreated(file);
}

void HostDosDrive::Discard(OpenFile& file) {
  if (file.fdOpen) {
    folder_->Close(file.fd);  // the temporary file goes with it
    file.fdOpen = false;
  }
}

int HostDosDrive::KeepOwnership(const OpenFile& file) {
  return pc::KeepOwnership(*folder_, file.fd, file.old, file.targetPath);
}

void HostDosDrive::ForgetTable(const std::string& hostDir) {
  // The folder has a new entry or a new file under an old one: read it again next time, even if
  // its mtime did not move.
  auto it = idByHostDir_.find(hostDir);
  if (it != idByHostDir_.end()) tables_[it->second - 1].loaded = false;
}

int HostDosDrive::FinishCreated(OpenFile& file) {
  if (file.failed) return kDosWriteFault;
  if (folder_->Flush(file.fd) != 0 || (file.replacing && KeepOwnership(file) != 0)) {
    Discard(file);
    return kDosWriteFault;
  }
  if (int error = folder_->Publish(file.fd, file.targetPath)) {
    Discard(file);
    return error == EACCES || error == EPERM ? kDosAccessDenied : kDosWriteFault;
  }
  // A new name is read with the folder next time; a replaced file leaves the folder's names as
  // they were.
  if (!file.replacing) {
    tables_[file.dirId - 1].loaded = false;
    ForgetTable(file.targetDir);
  }
  // The other names of a hard-linked file each get the new file in one step, so each shows the
  // old font or the whole new one, and they stay links of one file. A name that no longer holds
  // the old file (another program or a newer save put its own there) is no longer one of its
  // names and is left alone; any other that keeps the old file splits the link, which is told.
  int result = kDosOk;
  std::vector<std::string> dirs{file.targetDir};
  bool split = file.split;
  for (const std::string& name : file.otherNames) {
    if (const int error = folder_->Replace(file.fd, name, file.old); error != 0) {
      if (error != ESTALE) split = true;
      continue;
    }
    if (std::find(dirs.begin(), dirs.end(), HostParent(name)) == dirs.end()) {
      dirs.push_back(HostParent(name));
    }
  }
  if (split) result = kDosLinksSplit;
  // Its data was flushed before it was put in place, so a failing close loses nothing.
  file.fdOpen = false;
  folder_->Close(file.fd);
  // The new file is in place; if its folder cannot be flushed, the rename may not survive a
  // crash, and the program hears of it.
  for (const std::string& dir : dirs) {
    if (folder_->SyncDirectory(dir) != 0) result = kDosWriteFault;
  }
  return result;
}

}  // namespace pc
