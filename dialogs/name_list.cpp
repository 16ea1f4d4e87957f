#include "dialogs/name_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "pc/dos_drive.h"
#include "screen/console.h"
#include "settings/settings.h"

namespace fenro {

int16_t NameCount = 0;
bool DirectoryMode = false;

namespace {

constexpr std::size_t kMaxNameLength = kNameEntryBytes - 1;
constexpr int16_t kMaxEntries = static_cast<int16_t>(kNameListEntries);
// Read-only, hidden and directory entries besides ordinary files; no system files, no label.
constexpr uint8_t kSearchMask = 0x13;
constexpr uint8_t kPlainDirectory = pc::kAttrDirectory;

std::size_t EntryOffset(int16_t k) {
  return kNameEntryBytes * static_cast<std::size_t>(k - 1);
}

// Byte order from the first character on; a name that begins the other comes first.
int CompareWithEntry(const std::string& name, int16_t k) {
  const std::size_t at = EntryOffset(k);
  const std::size_t length = std::min<std::size_t>(NameList[at], kMaxNameLength);
  const std::size_t common = std::min(name.size(), length);
  for (std::size_t i = 0; i < common; ++i) {
    const auto a = static_cast<uint8_t>(name[i]);
    const uint8_t b = NameList[at + 1 + i];
    if (a != b) return a < b ? -1 : 1;
  }
  if (name.size() == length) return 0;
  return name.size() < length ? -1 : 1;
}

}  // namespace

std::string NameEntry(int16_t k) {
  const std::size_t at = EntryOffset(k);
  const std::size_t length = std::min<std::size_t>(NameList[at], kMaxNameLength);
  return std::string(reinterpret_cast<const char*>(&NameList[at + 1]), length);
}

int16_t FindName(const std::string& name, int16_t lo, int16_t hi) {
  while (lo <= hi) {
    const auto mid = static_cast<int16_t>((lo + hi) / 2);
    const int order = CompareWithEntry(name, mid);
    if (order == 0) return mid;
    if (order < 0) {
      hi = static_cast<int16_t>(mid - 1);
    } else {
      lo = static_cast<int16_t>(mid + 1);
    }
  }
  return static_cast<int16_t>(-lo);
}

void InsertName(const std::string& name, int16_t position, int16_t& count) {
  // The list has room for 200 entries and no more; a position outside 1..count + 1 has no place.
  if (count >= kMaxEntries || position < 1 || position > count + 1) return;
  ++count;
  if (count > position) {
    std::memmove(&NameList[EntryOffset(position + 1)], &NameList[EntryOffset(position)],
                 kNameEntryBytes * static_cast<std::size_t>(count - position));
  }
  const std::size_t length = std::min(name.size(), kMaxNameLength);
  const std::size_t at = EntryOffset(position);
  NameList[at] = static_cast<uint8_t>(length);
  std::memcpy(&NameList[at + 1], name.data(), length);
}

void ScanDirectory(const std::string& pattern, int16_t& count) {
  IoFailed = false;
  const pc::DiskTransferArea& dta = GetDiskTransferArea();
  // In directory mode the entries that are not directories are skipped below; the drive may
  // leave them out at once.
  int result = FindFirst(pattern, kSearchMask, DirectoryMode);
  while (count < kMaxEntries && result == pc::kDosOk) {
    std::string name = dta.Name();
    bool take = true;
    if (DirectoryMode) {
      take = dta.Attribute() == kPlainDirectory;
      if (take) name = (name + "\\").substr(0, kMaxNameLength);
    }
    if (take) {
      const int16_t p = FindName(name, 1, count);
      InsertName(name, static_cast<int16_t>(std::abs(p)), count);
    }
    result = FindNext();
  }
}

}  // namespace fenro
