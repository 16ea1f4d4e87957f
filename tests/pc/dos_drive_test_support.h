// A drive C: on an in-memory folder, and helpers to list it the way the directory scan does.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pc/host_dos_drive.h"
#include "support/memory_host_folder.h"

namespace pc {

// Lets tests run a HostDosDrive over an in-memory folder and compare what its searches return. The
// fixture owns the folder and hands the drive only a forwarding wrapper, so a test can change
// files, make calls fail and inspect results on the folder while the drive uses it. Listing runs a
// search to its end and collects names with attributes; saving runs create, write and close and
// reduces them to one DOS code.
struct Found {
  std::string name;
  uint8_t attribute;
  bool operator==(const Found&) const = default;
};

// The attribute is widened to int because a uint8_t would print as a character, and std::dec puts
// the stream back to decimal. A.KDF with attribute 0x20 prints as A.KDF/20.
inline std::ostream& operator<<(std::ostream& out, const Found& found) {
  return out << found.name << "/" << std::hex << int{found.attribute} << std::dec;
}

// Every entry FindFirst and FindNext give, and the code that ended the search.
inline std::pair<std::vector<Found>, int> ListAll(DosDrive& drive, const std::string& pattern,
                                                  uint8_t mask = 0x13) {
  std::vector<Found> found;
  DiskTransferArea dta;
  int code = drive.FindFirst(pattern, mask, dta);
  while (code == kDosOk) {
    // Copy the entry out before FindNext, which continues the search through this same dta.
    found.push_back({dta.Name(), dta.Attribute()});
    code = drive.FindNext(dta);
  }
  return {found, code};
}

inline std::vector<std::string> NamesOf(const std::vector<Found>& found) {
  std::vector<std::string> names;
  for (const Found& f : found) names.push_back(f.name);
  return names;
}

// Create, Write of one record, Close: the first failing code, or kDosOk.
inline int SaveThrough(DosDrive& drive, const std::string& path, const std::string& bytes) {
  int handle = -1;
  if (int code = drive.Create(path, handle)) return code;
  const int written =
      drive.Write(handle, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  // Close runs even after a failed write, so the handle is not left open; the write's code still
  // wins, as it came first.
  const int closed = drive.Close(handle);
  return written != kDosOk ? written : closed;
}

// Hands the drive a folder the test keeps, so the folder can be looked at after the drive is
// gone.
class BorrowedFolder : public HostFolder {
 public:
  // Keeps only a reference, so the folder must outlive this wrapper and the drive that holds it.
  explicit BorrowedFolder(HostFolder& folder) : folder_(folder) {}
  int VisitDirectory(const std::string& d, const EntryVisitor& v) override {
    return folder_.VisitDirectory(d, v);
  }
  int Stat(const std::string& p, HostStat& s) override { return folder_.Stat(p, s); }
  int OpenRead(const std::string& p, int& fd) override { return folder_.OpenRead(p, fd); }
  int Read(int fd, uint8_t* b, std::size_t n, std::size_t& got) override {
    return folder_.Read(fd, b, n, got);
  }
  int CreateTemporary(const std::string& d, uint32_t m, int& fd) override {
    return folder_.CreateTemporary(d, m, fd);
  }
  int Write(int fd, const uint8_t* b, std::size_t n) override { return folder_.Write(fd, b, n); }
  int Flush(int fd) override { return folder_.Flush(fd); }
  int Close(int fd) override { return folder_.Close(fd); }
  int SetOwner(int fd, uint32_t o, uint32_t g) override { return folder_.SetOwner(fd, o, g); }
  int SetMode(int fd, uint32_t m) override { return folder_.SetMode(fd, m); }
  int CopyAclAndXattrs(int fd, const std::string& p) override {
    return folder_.CopyAclAndXattrs(fd, p);
  }
  int Publish(int fd, const std::string& p) override { return folder_.Publish(fd, p); }
  int SyncDirectory(const std::string& d) override { return folder_.SyncDirectory(d); }
  int ResolveLink(const std::string& p, std::string& t) override {
    return folder_.ResolveLink(p, t);
  }
  int64_t NowNs() override { return folder_.NowNs(); }
  HostHardLinks* HardLinks() override { return folder_.HardLinks(); }
  HostLeftovers* Leftovers() override { return folder_.Leftovers(); }

 private:
  HostFolder& folder_;
};

class MemoryDriveTest : public ::testing::Test {
 protected:
  MemoryDriveTest()
      : host(std::make_unique<MemoryHostFolder>()),
        drive(std::make_unique<HostDosDrive>(std::make_unique<BorrowedFolder>(*host))) {}

  std::vector<std::string> List(const std::string& pattern, uint8_t mask = 0x13) {
    auto [found, code] = ListAll(*drive, pattern, mask);
    // EXPECT rather than ASSERT, since ASSERT_EQ cannot be used in a method that returns a value;
    // the names gathered are returned even after another code.
    EXPECT_EQ(code, kDosNoMoreFiles) << pattern;
    return NamesOf(found);
  }

  // Declared before drive, so it exists when the wrapper binds to it and is destroyed after the
  // drive.
  std::unique_ptr<MemoryHostFolder> host;
  std::unique_ptr<HostDosDrive> drive;
};

}  // namespace pc
