// Drive C: on a real host folder: what only a real file system shows (FIFOs, modes, symbolic
// links, changes made behind the drive's back).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dos_drive_test_support.h"
#include "pc/host_dos_drive.h"
#include "pc/posix_folder/open_host_drive.h"

namespace pc {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary folder and a drive opened on it while it is still empty, so
// whatever the drive shows was put there after opening. Tests arrange files through the host
// (WriteHostFile, chmod, fs calls), act through DOS paths (List, Save or the drive itself), then
// look at the host folder again to see what really happened.
class DosPosixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array rather than
    // a pointer to a literal.
    char pattern[] = "/tmp/fenro-dos-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    std::string error;
    drive = OpenHostDrive(root.string(), error);
    ASSERT_NE(drive, nullptr) << error;
  }

  void TearDown() override {
    drive.reset();
    std::error_code ignored;
    // remove_all cannot empty a folder without write permission unless run by the superuser, so
    // folders such as the 0555 one of ReadOnlyFolderRefusesTheSave get their permissions back
    // first.
    for (const auto& entry : fs::recursive_directory_iterator(root, ignored)) {
      if (entry.is_directory(ignored)) chmod(entry.path().c_str(), 0755);
    }
    fs::remove_all(root, ignored);
  }

  // The mode is set by chmod after the bytes are written: the umask then has no say in it, and a
  // 0444 file can still be filled.
  void WriteHostFile(const std::string& name, const std::string& bytes, mode_t mode = 0644) {
    std::ofstream(root / name, std::ios::binary) << bytes;
    chmod((root / name).c_str(), mode);
  }

  std::string ReadHostFile(const std::string& name) {
    std::ifstream in(root / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::vector<std::string> HostNames(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
      names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order. Sorting goes by byte value, so upper case comes
    // first: "NEW.KDF" before "target.kdf".
    std::sort(names.begin(), names.end());
    return names;
  }

  int Save(const std::string& path, const std::string& bytes) {
    return SaveThrough(*drive, path, bytes);
  }

  // Names come back in the drive's own search order, which tests compare as it is. A search that
  // ends with any code but kDosNoMoreFiles fails the test.
  std::vector<std::string> List(const std::string& pattern) {
    auto [found, code] = ListAll(*drive, pattern);
    EXPECT_EQ(code, kDosNoMoreFiles) << pattern;
    return NamesOf(found);
  }

  fs::path root;
  std::unique_ptr<DosDrive> drive;
};

TEST_F(DosPosixTest, RootMustBeAReadableFolder) {
  WriteHostFile("plain", "x");
  for (const fs::path& bad : {root / "missing", root / "plain"}) {
    std::string error;
    EXPECT_EQ(OpenHostDrive(bad.string(), error), nullptr) << bad;
    EXPECT_NE(error.find(bad.string()), std::string::npos) << error;
  }
}

TEST_F(DosPosixTest, FifoIsListedButNeverOpened) {
  // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a drive
  // that tried it would hang the test.
  ASSERT_EQ(mkfifo((root / "pipe.kdf").c_str(), 0644), 0);
  auto [found, code] = ListAll(*drive, "*.KDF");
  EXPECT_EQ(found, (std::vector<Found>{{"PIPE.KDF", 0x20}}));
  int handle = -1;
  EXPECT_EQ(drive->OpenRead("PIPE.KDF", handle), kDosAccessDenied);  // returns, does not block
  EXPECT_EQ(drive->Create("PIPE.KDF", handle), kDosAccessDenied);
  EXPECT_TRUE(fs::is_fifo(root / "pipe.kdf"));
}

TEST_F(DosPosixTest, HostNamesShowAsDosNamesAndOpen) {
  WriteHostFile("roman.kdf", "lower");
  WriteHostFile("ROMAN.KDF", "upper");
  WriteHostFile("My Long Font Name.kdf", "long");
  WriteHostFile(".profile", "hidden");
  fs::create_directory(root / "Sub Dir");
  WriteHostFile("Sub Dir/inner.kdf", "inner");
  // Spaces are dropped and a stem over eight characters is cut and numbered, giving MYLONG~1. The
  // two romans differ only in case, so one of them needs a numbered name. The dot file is not
  // listed at all.
  EXPECT_EQ(List("*.*"),
            (std::vector<std::string>{"MYLONG~1.KDF", "ROMAN.KDF", "SUBDIR", "ROMAN~1.KDF"}));
  EXPECT_EQ(List("SUBDIR\\*.*"), (std::vector<std::string>{".", "..", "INNER.KDF"}));
  DiskTransferArea dta;
  EXPECT_EQ(drive->FindFirst("..\\*.*", 0x13, dta), kDosPathNotFound);
  // SUBDIR\.. is the root again; the second .. would climb out of it.
  EXPECT_EQ(drive->FindFirst("C:\\SUBDIR\\..\\..\\*.*", 0x13, dta), kDosPathNotFound);

  int handle = -1;
  ASSERT_EQ(drive->OpenRead("c:\\subdir\\Inner.Kdf", handle), kDosOk);
  uint8_t buffer[12288];
  std::size_t got = 0;
  EXPECT_EQ(drive->Read(handle, buffer, sizeof buffer, got), kDosOk);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got), "inner");  // a short file
  EXPECT_EQ(drive->Close(handle), kDosOk);
}

TEST_F(DosPosixTest, SaveReplacesInPlaceKeepingModeAndLinks) {
  const std::string font(12288, 'n');
  // The old font is longer than the new one (20000 bytes against 12288), so a leftover tail would
  // show in the comparison.
  WriteHostFile("font.kdf", std::string(20000, 'o'), 0640);
  fs::create_directory(root / "real");
  WriteHostFile("real/target.kdf", "old", 0600);
  fs::create_symlink("real/target.kdf", root / "link.kdf");

  ASSERT_EQ(Save("FONT.KDF", font), kDosOk);
  EXPECT_EQ(ReadHostFile("font.kdf"), font);
  EXPECT_EQ(fs::status(root / "font.kdf").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  ASSERT_EQ(Save("LINK.KDF", font), kDosOk);
  EXPECT_TRUE(fs::is_symlink(root / "link.kdf"));
  EXPECT_EQ(ReadHostFile("real/target.kdf"), font);
  EXPECT_EQ(fs::status(root / "real/target.kdf").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);

  // The existing folder is matched whatever its case, while the new file takes the DOS spelling:
  // real/NEW.KDF.
  ASSERT_EQ(Save("REAL\\NEW.KDF", font), kDosOk);
  EXPECT_EQ(ReadHostFile("real/NEW.KDF"), font);
  // No temporary file anywhere.
  EXPECT_EQ(HostNames(root), (std::vector<std::string>{"font.kdf", "link.kdf", "real"}));
  EXPECT_EQ(HostNames(root / "real"), (std::vector<std::string>{"NEW.KDF", "target.kdf"}));
}

TEST_F(DosPosixTest, ReadOnlyFileIsMarkedAndNotReplaced) {
  // The folder stays writable, so the host itself would allow a rename over this file; the refusal
  // has to come from the file's mode. The same mode adds the read-only bit: 0x20 | 0x01 = 0x21.
  WriteHostFile("locked.kdf", "locked", 0444);
  auto [found, code] = ListAll(*drive, "*.KDF");
  EXPECT_EQ(found, (std::vector<Found>{{"LOCKED.KDF", 0x21}}));
  EXPECT_EQ(Save("LOCKED.KDF", "new"), kDosAccessDenied);
  EXPECT_EQ(ReadHostFile("locked.kdf"), "locked");
  EXPECT_EQ(HostNames(root), std::vector<std::string>{"locked.kdf"});
}

TEST_F(DosPosixTest, ReadOnlyFolderRefusesTheSave) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
  fs::create_directory(root / "ro");
  WriteHostFile("ro/font.kdf", "old");
  chmod((root / "ro").c_str(), 0555);
  // The font itself is 0644 and could be written in place, yet the save is still refused.
  EXPECT_EQ(Save("RO\\FONT.KDF", "new"), kDosAccessDenied);
  EXPECT_EQ(Save("RO\\NEW.KDF", "new"), kDosAccessDenied);
  EXPECT_EQ(ReadHostFile("ro/font.kdf"), "old");
  EXPECT_EQ(HostNames(root / "ro"), std::vector<std::string>{"font.kdf"});
}

TEST_F(DosPosixTest, ChangesBehindTheDrivesBackShowAtOnce) {
  // Each change follows the listing before it within a millisecond, often within one tick of the
  // folder's mtime.
  WriteHostFile("a.kdf", "a");
  EXPECT_EQ(List("*.KDF"), std::vector<std::string>{"A.KDF"});
  WriteHostFile("b.kdf", "b");
  EXPECT_EQ(List("*.KDF"), (std::vector<std::string>{"A.KDF", "B.KDF"}));
  fs::remove(root / "a.kdf");
  EXPECT_EQ(List("*.KDF"), std::vector<std::string>{"B.KDF"});
}

// The time, date and size a search leaves in the transfer area.
struct Stamp {
  uint16_t time;
  uint16_t date;
  uint32_t size;
  uint8_t attribute;
  bool operator==(const Stamp&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Stamp& s) {
  // The attribute is widened to int because a uint8_t would print as a character.
  return out << std::hex << s.time << " " << s.date << " " << s.size << " " << int{s.attribute};
}

std::vector<Stamp> Stamps(DosDrive& drive, const std::string& pattern) {
  std::vector<Stamp> stamps;
  DiskTransferArea dta;
  // The search reuses one transfer area, so each entry is decoded before FindNext overwrites it.
  for (int code = drive.FindFirst(pattern, 0x13, dta); code == kDosOk; code = drive.FindNext(dta)) {
    const auto& b = dta.bytes;
    // Fields are little-endian: attribute at 21, time at 22, date at 24, size at 26 to 29.
    stamps.push_back(
        {static_cast<uint16_t>(b[22] | b[23] << 8), static_cast<uint16_t>(b[24] | b[25] << 8),
         static_cast<uint32_t>(b[26] | b[27] << 8 | b[28] << 16 | b[29] << 24), b[21]});
  }
  return stamps;
}

// Sets a file's mtime to a local time.
void SetLocalTime(const fs::path& path, int year, int month, int day, int hour, int minute,
                  int second) {
  tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // A negative value lets mktime work out whether daylight saving time applies on that date.
  local.tm_isdst = -1;
  const timespec times[2] = {{mktime(&local), 0}, {mktime(&local), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Seconds are kept in units of two, so tests use even ones. 5:06:08 gives 5 << 11 | 6 << 5 | 4 =
// 0x28C4.
constexpr uint16_t DosTime(int hour, int minute, int second) {
  return static_cast<uint16_t>(hour << 11 | minute << 5 | second / 2);
}

// Years count from 1980 in seven bits. 4 March 2021 gives 41 << 9 | 3 << 5 | 4 = 0x5264.
constexpr uint16_t DosDate(int year, int month, int day) {
  return static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
}

TEST_F(DosPosixTest, EachEntryShowsItsOwnTimeSizeAndModeAsTheyAreNow) {
  WriteHostFile("a.kdf", "12345");
  WriteHostFile("b.kdf", "1");
  WriteHostFile("c.kdf", "123");
  SetLocalTime(root / "a.kdf", 2021, 3, 4, 5, 6, 8);
  SetLocalTime(root / "b.kdf", 2021, 3, 4, 5, 6, 8);  // the same second as a.kdf
  SetLocalTime(root / "c.kdf", 1999, 12, 31, 23, 59, 58);
  EXPECT_EQ(Stamps(*drive, "*.KDF"),
            (std::vector<Stamp>{{DosTime(5, 6, 8), DosDate(2021, 3, 4), 5, 0x20},
                                {DosTime(5, 6, 8), DosDate(2021, 3, 4), 1, 0x20},
                                {DosTime(23, 59, 58), DosDate(1999, 12, 31), 3, 0x20}}));

  // Changes to the files alone leave the folder as it was; the next listing shows them all.
  std::ofstream(root / "a.kdf", std::ios::app) << "678";
  // Must follow the append, which itself moves the mtime to the present.
  SetLocalTime(root / "a.kdf", 2030, 1, 2, 3, 4, 6);
  chmod((root / "b.kdf").c_str(), 0444);
  // c.kdf now carries the time a.kdf had in the first listing, so a time alone cannot tell which
  // file an entry belongs to.
  SetLocalTime(root / "c.kdf", 2021, 3, 4, 5, 6, 8);
  EXPECT_EQ(Stamps(*drive, "*.KDF"),
            (std::vector<Stamp>{{DosTime(3, 4, 6), DosDate(2030, 1, 2), 8, 0x20},
                                {DosTime(5, 6, 8), DosDate(2021, 3, 4), 1, 0x21},
                                {DosTime(5, 6, 8), DosDate(2021, 3, 4), 3, 0x20}}));
}

}  // namespace
}  // namespace pc
