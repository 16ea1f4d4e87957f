/*
 * Sorts file modes into entry types, and builds and recognises the hidden names saves use. Both
 * forms share one prefix, followed by a two-digit slot or by 16 lowercase hex digits from random
 * bytes. Makers and checks must agree on these forms, or leftovers go unrecognised.
 */
#include "pc/posix_folder/host_files.h"

#include <sys/random.h>
#include <sys/xattr.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc/posix_folder/posix_host_folder.h"

namespace pc {
namespace {

constexpr std::size_t kRandomDigits = 16;

bool AllOf(const char* text, std::size_t count, int (*is)(int)) {
  for (std::size_t i = 0; i < count; ++i) {
    // Without the cast, a byte above 127 could reach isdigit as a negative int, which is
    // undefined.
    if (!is(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

std::string AttributeOf(int fd, const char* attribute) {
  // A value longer than 64 bytes fails with ERANGE and, like a missing attribute, reads as empty.
  char value[64];
  const ssize_t n = fgetxattr(fd, attribute, value, sizeof value);
  return n > 0 ? std::string(value, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

HostEntryType TypeOf(mode_t mode) {
  if (S_ISREG(mode)) return HostEntryType::Regular;
  if (S_ISDIR(mode)) return HostEntryType::Directory;
  return HostEntryType::Other;
}

std::string HiddenName(int slot) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%02d", PosixHostFolder::kTemporaryPrefix, slot);
  return name;
}

std::string RandomHiddenName() {
  unsigned char bytes[kRandomDigits / 2] = {};
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    // A signal may interrupt the call, so EINTR tries again from the bytes already got.
    if (n <= 0 && errno != EINTR) break;
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  std::string name = PosixHostFolder::kTemporaryPrefix;
  for (unsigned char byte : bytes) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", byte);
    name += digits;
  }
  return name;
}

bool IsRandomHiddenName(const char* name) {
  const std::size_t prefix = std::strlen(PosixHostFolder::kTemporaryPrefix);
  return std::strncmp(name, PosixHostFolder::kTemporaryPrefix, prefix) == 0 &&
         std::strlen(name) == prefix + kRandomDigits &&
         AllOf(name + prefix, kRandomDigits,
               [](int c) { return std::isdigit(c) || (c >= 'a' && c <= 'f') ? 1 : 0; });
}

bool IsTemporaryName(const char* name) {
  const std::size_t prefix = std::strlen(PosixHostFolder::kTemporaryPrefix);
  // Slot 7 ends in 07 and passes; slot 100 would end in three digits and fail.
  const bool fixed = std::strncmp(name, PosixHostFolder::kTemporaryPrefix, prefix) == 0 &&
                     std::strlen(name) == prefix + 2 && AllOf(name + prefix, 2, isdigit);
  return fixed || IsRandomHiddenName(name);
}

bool MadeHere(int fd, const struct stat& st) {
  // The mark is the file's own inode number in decimal, so one copied along to another inode does
  // not match.
  return AttributeOf(fd, kMadeHere) == std::to_string(st.st_ino);
}

}  // namespace pc
