// Drive C: of the emulated DOS: directory search and record files, as DOS services 4Eh/4Fh and
// the file handle calls present them to a program. Paths are DOS paths ("C:\FONTS\ROMAN.KDF",
// "FONTS\*.KD?", "C:\FONTS\..\*"); they are resolved against the drive's current directory and
// never leave the drive's root.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace pc {

// DOS result codes the drive gives.
inline constexpr int kDosOk = 0;
inline constexpr int kDosFileNotFound = 2;
inline constexpr int kDosPathNotFound = 3;
inline constexpr int kDosAccessDenied = 5;
inline constexpr int kDosInvalidHandle = 6;
inline constexpr int kDosNoMoreFiles = 18;
inline constexpr int kDosWriteFault = 29;
inline constexpr int kDosReadFault = 30;
// Not one of DOS's: a close that put the new file in place under the name it was created as, but
// not under every other name (hard link) of the file it replaced, which keep the old file.
inline constexpr int kDosLinksSplit = 0x100;

// File attributes as DOS reports them.
inline constexpr uint8_t kAttrReadOnly = 0x01;
inline constexpr uint8_t kAttrHidden = 0x02;
inline constexpr uint8_t kAttrSystem = 0x04;
inline constexpr uint8_t kAttrVolume = 0x08;
inline constexpr uint8_t kAttrDirectory = 0x10;
inline constexpr uint8_t kAttrArchive = 0x20;

// The disk transfer area of a directory search, laid out as DOS leaves it: byte 21 the
// attribute, 22 the time, 24 the date, 26 the size, 30..42 the name ("NAME.EXT" and a NUL).
// Bytes 0..20 are the drive's own search state.
// What find first and next leave for the program, laid out as DOS lays it out: bytes 0-20 are the
// search's own, then the entry found.
struct DiskTransferArea {
  static constexpr std::size_t kAttributeAt = 21;  // 1 byte
  static constexpr std::size_t kTimeAt = 22;       // 2 bytes, DOS packed time
  static constexpr std::size_t kDateAt = 24;       // 2 bytes, DOS packed date
  static constexpr std::size_t kSizeAt = 26;       // 4 bytes
  static constexpr std::size_t kNameAt = 30;       // 13 bytes: the name and its NUL

  std::array<uint8_t, 43> bytes{};
  uint8_t Attribute() const { return bytes[kAttributeAt]; }
  std::string Name() const;  // from kNameAt up to the NUL
};

class DosDrive {
 public:
  virtual ~DosDrive() = default;

  // The current directory relative to the root, without drive or leading backslash: "" at the
  // root, "FONTS\OLD" below it.
  virtual std::string CurrentPath() const = 0;

  // Find first and next. Return kDosOk when an entry was found and written into dta, else the
  // DOS error: kDosNoMoreFiles, kDosPathNotFound, kDosFileNotFound (a malformed name).
  virtual int FindFirst(const std::string& pattern, uint8_t mask, DiskTransferArea& dta) = 0;
  virtual int FindNext(DiskTransferArea& dta) = 0;
  // FindFirst for a caller that takes only directories, as the long-name find first of later DOS
  // versions is asked for with a must-match attribute of 10h: the search, and the FindNext calls
  // that go on with it, may leave out entries that are not directories, so a drive that knows an
  // entry's kind from the directory alone need not look at each file. The caller still checks
  // every entry's attribute; by default nothing is left out.
  virtual int FindFirstDirectory(const std::string& pattern, uint8_t mask, DiskTransferArea& dta) {
    return FindFirst(pattern, mask, dta);
  }

  // Files. Each returns a DOS result code. A file opened for reading must be a regular file. A
  // created file replaces its target only when it is closed successfully; until then, and after
  // any failure, the old file is untouched.
  virtual int OpenRead(const std::string& path, int& handle) = 0;
  virtual int Create(const std::string& path, int& handle) = 0;
  virtual int Read(int handle, uint8_t* buffer, std::size_t size, std::size_t& got) = 0;
  virtual int Write(int handle, const uint8_t* data, std::size_t size) = 0;
  virtual int Close(int handle) = 0;
};

}  // namespace pc
