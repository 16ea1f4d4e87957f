// A drive whose directory search returns a fixed list of entries in the order given, whatever
// the pattern, and records how it was asked. It holds no files.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "pc/dos_drive.h"

namespace fenro::testing {

struct FakeEntry {
  std::string name;
  uint8_t attribute;
};

class FakeDosDrive : public pc::DosDrive {
 public:
  explicit FakeDosDrive(std::vector<FakeEntry> entries) : entries_(std::move(entries)) {}

  std::string CurrentPath() const override { return ""; }

  int FindFirst(const std::string& pattern, uint8_t mask, pc::DiskTransferArea& dta) override {
    patterns.push_back(pattern);
    masks.push_back(mask);
    directoriesOnly.push_back(askedForDirectories_);
    askedForDirectories_ = false;
    next_ = 0;
    return Deliver(dta);
  }
  // Leaves nothing out: the caller must still skip what is not a directory.
  int FindFirstDirectory(const std::string& pattern, uint8_t mask,
                         pc::DiskTransferArea& dta) override {
    askedForDirectories_ = true;
    return FindFirst(pattern, mask, dta);
  }
  int FindNext(pc::DiskTransferArea& dta) override {
    ++findNextCalls;
    return Deliver(dta);
  }

  int OpenRead(const std::string&, int&) override { return pc::kDosFileNotFound; }
  int Create(const std::string&, int&) override { return pc::kDosAccessDenied; }
  int Read(int, uint8_t*, std::size_t, std::size_t&) override { return pc::kDosInvalidHandle; }
  int Write(int, const uint8_t*, std::size_t) override { return pc::kDosInvalidHandle; }
  int Close(int) override { return pc::kDosInvalidHandle; }

  std::vector<std::string> patterns;
  std::vector<uint8_t> masks;
  std::vector<bool> directoriesOnly;  // whether each search said the caller takes only those
  int findNextCalls = 0;
  int delivered = 0;

 private:
  int Deliver(pc::DiskTransferArea& dta) {
    if (next_ >= entries_.size()) return pc::kDosNoMoreFiles;
    const FakeEntry& entry = entries_[next_++];
    ++delivered;
    dta.bytes[pc::DiskTransferArea::kAttributeAt] = entry.attribute;
    std::fill(dta.bytes.begin() + pc::DiskTransferArea::kNameAt, dta.bytes.end(), uint8_t{0});
    std::memcpy(&dta.bytes[pc::DiskTransferArea::kNameAt], entry.name.data(),
                std::min<std::size_t>(entry.name.size(), 12));
    return pc::kDosOk;
  }

  std::vector<FakeEntry> entries_;
  std::size_t next_ = 0;
  bool askedForDirectories_ = false;
};

}  // namespace fenro::testing
