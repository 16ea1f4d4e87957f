// One listing of a folder through drive C:, as the file picker makes it, in a process of its own
// so that its time and peak memory can be set beside `ls -f` of the same folder
// (bench/dos_listing_scale.sh). The folders are made by the same program, so they are made once.
//   fenro_dos_list make DIR COUNT KIND   KIND: mixed (half 8.3 names in lower case, half long
//                                        names, and 1,000 subdirectories) or bare (names
//                                        without an extension, and 10 subdirectories)
//   fenro_dos_list list ROOT NAME        lists C:\NAME: its folders with "*", then "*.KD?", until
//                                        200 names are held; prints how many
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/host_dos_drive.h"
#include "pc/posix_folder/open_host_drive.h"

namespace {

int Make(const std::string& dir, long count, const std::string& kind) {
  if (mkdir(dir.c_str(), 0755) != 0) {
    std::perror(dir.c_str());
    return 1;
  }
  char name[64];
  for (long i = 0; i < count; ++i) {
    if (kind == "bare") {
      std::snprintf(name, sizeof name, "/fontfile%07ld", i);
    } else if (i % 2 == 0) {
      std::snprintf(name, sizeof name, "/f%07ld.kdf", i);
    } else {
      std::snprintf(name, sizeof name, "/long font name %07ld.kdf", i);
    }
    const int fd = open((dir + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
      std::perror(name);
      return 1;
    }
    close(fd);
  }
  // Few folders in a bare folder, after the files: the folders' pass reads every entry.
  const int folders = kind == "bare" ? 10 : 1000;
  for (int i = 0; i < folders; ++i) {
    std::snprintf(name, sizeof name, kind == "bare" ? "/subdir%d" : "/dir%04d", i);
    mkdir((dir + name).c_str(), 0755);
  }
  return 0;
}

// The two passes of the picker's scan: plain folders first, then font files, 200 names in all.
int List(const std::string& root, const std::string& name) {
  std::string error;
  auto drive = pc::OpenHostDrive(root, error);
  if (!drive) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  int held = 0;
  pc::DiskTransferArea dta;
  const std::string base = "C:\\" + name + "\\*";
  for (int code = drive->FindFirstDirectory(base, 0x13, dta); code == pc::kDosOk && held < 200;
       code = drive->FindNext(dta)) {
    if (dta.Attribute() == pc::kAttrDirectory) ++held;
  }
  for (int code = drive->FindFirst(base + ".KD?", 0x13, dta); code == pc::kDosOk && held < 200;
       code = drive->FindNext(dta)) {
    ++held;
  }
  std::printf("%d\n", held);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "make") == 0) {
    return Make(argv[2], std::atol(argv[3]), argv[4]);
  }
  if (argc == 4 && std::strcmp(argv[1], "list") == 0) return List(argv[2], argv[3]);
  std::fprintf(stderr, "usage: %s make DIR COUNT mixed|bare | list ROOT NAME\n", argv[0]);
  return 2;
}
