// The whole program, headless, driven by an arbitrary key stream over a small folder of fonts.
//
// Input: byte 0 picks the adapter and the program arguments, byte 1 may inject one failure into
// the folder's file services or pick a large folder, every later byte is one console read (0 and
// the next byte make an extended key). Each input runs on a fresh machine, folder and program
// state. What must always hold, checked at every key wait and at the end:
// - no write to display memory outside the 2000 text cells while text is shown, or outside the
//   graphics pages while graphics are shown;
// - every font file is either its old content or a complete new 12288-byte file, and no
//   temporary file is left beside it;
// - no file descriptor stays open once the program waits for a key.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "app/startup.h"
#include "fuzz/fuzz_check.h"
#include "pc/front_end.h"
#include "pc/host_dos_drive.h"
#include "pc/machine.h"
#include "pc/memory_host_folder.h"
#include "screen/console.h"

namespace {

using pc::MemoryHostFolder;

constexpr std::size_t kFontBytes = 12288;

std::string Pattern(std::size_t size, int seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<char>((i * 13 + static_cast<std::size_t>(seed) * 7) % 253 + 1);
  }
  return bytes;
}

// The folder a run starts from: fonts at the root and in a subdirectory, a short and a long file,
// a long lower-case name that gets an alias, an entry that is not a regular file, and links in
// and out of the root. The large
// form adds more names than the sorted name list holds and folders past the picker's pages.
struct StartFolder {
  std::map<std::string, std::string> files;  // host path -> bytes
  std::vector<std::string> folders;

  explicit StartFolder(bool large) {
    files["ROMAN.KDF"] = Pattern(kFontBytes, 1);
    files["short.kd1"] = Pattern(100, 2);
    files["Long Font Name.kdf"] = Pattern(kFontBytes + 5, 3);
    files["fonts/SCRIPT.KDF"] = Pattern(kFontBytes, 4);
    files["fonts/old/a.kd2"] = Pattern(kFontBytes, 5);
    folders = {"fonts", "fonts/old"};
    if (!large) return;
    for (int i = 0; i < 230; ++i) {
      files["many/font" + std::to_string(i) +
            (i % 3 == 0 ? ".kdf" : ".KD" + std::to_string(i % 10))] =
          Pattern(i % 7 == 0 ? kFontBytes : static_cast<std::size_t>(i), i);
    }
    folders.push_back("many");
    for (int i = 0; i < 40; ++i) folders.push_back("many/sub folder " + std::to_string(i));
  }

  void Build(MemoryHostFolder& folder) const {
    for (const std::string& dir : folders) folder.AddDirectory(dir);
    folder.AddSpecial("pipe.kdf");
    for (const auto& [path, bytes] : files) folder.AddFile(path, bytes);
    // Links that stay inside the root, links that lead out of it (never to be followed), and a
    // font with a second name.
    folder.AddSymlink("inside.kdf", "fonts/SCRIPT.KDF");
    folder.AddSymlink("outside.kdf", "/etc/passwd");
    folder.AddSymlink("escape", "fonts/../../elsewhere");
    folder.AddHardLink("fonts/twin.kdf", "ROMAN.KDF");
  }
};

const StartFolder& Start(bool large) {
  static const StartFolder small(false);
  static const StartFolder big(true);
  return large ? big : small;
}

void CheckFolder(const MemoryHostFolder& folder, const StartFolder& start, const std::string& dir) {
  for (const std::string& name : folder.Names(dir)) {
    const std::string path = dir.empty() ? name : dir + "/" + name;
    FUZZ_CHECK(name.empty() || name[0] != '.', "a temporary file was left in the folder");
    if (path == "pipe.kdf") continue;
    const std::optional<std::string> bytes = folder.Contents(path);
    if (!bytes) {  // a folder
      CheckFolder(folder, start, path);
      continue;
    }
    auto old = start.files.find(path);
    const bool isOld = old != start.files.end() && *bytes == old->second;
    FUZZ_CHECK(isOld || bytes->size() == kFontBytes,
               "a font file is neither its old content nor a complete new one");
  }
}

void CheckFolderWhole(const MemoryHostFolder& folder, const StartFolder& start) {
  CheckFolder(folder, start, "");
  for (const auto& [path, bytes] : start.files) {
    FUZZ_CHECK(folder.Exists(path), "a font file disappeared");
  }
}

class FuzzFrontEnd : public pc::FrontEnd {
 public:
  FuzzFrontEnd(const uint8_t* keys, std::size_t size, const MemoryHostFolder& folder,
               const StartFolder& start)
      : keys_(keys), size_(size), folder_(folder), start_(start) {}

  void WaitForKey(pc::Machine& machine) override {
    FUZZ_CHECK(folder_.OpenDescriptors() == 0, "a file stayed open while the program waits");
    // Files change only through these calls; look at the folder again only after one.
    const int changes = folder_.Calls(MemoryHostFolder::Op::CreateTemporary) +
                        folder_.Calls(MemoryHostFolder::Op::Publish);
    if (changes != checkedChanges_) {
      CheckFolderWhole(folder_, start_);
      checkedChanges_ = changes;
    }
    if (next_ >= size_) throw pc::ProgramExit{3};
    machine.PushKey(keys_[next_++]);
  }
  void Sleep(pc::Machine& machine, int ms) override {
    (void)machine;
    (void)ms;
  }

 private:
  const uint8_t* keys_;
  std::size_t size_;
  std::size_t next_ = 0;
  const MemoryHostFolder& folder_;
  const StartFolder& start_;
  int checkedChanges_ = 0;
};

const std::vector<std::vector<std::string>> kArgumentSets = {
    {}, {"/H2"}, {"/h2", "x"}, {"/M"}, {"/C"}, {"/V"}, {"/?"}, {"FONTS"},
};

bool HasHerculesOption(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (argument.find("/H") != std::string::npos || argument.find("/h") != std::string::npos) {
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const uint8_t setup = data[0];
  const uint8_t fault = data[1];
  const std::vector<std::string>& arguments = kArgumentSets[(setup / 3) % kArgumentSets.size()];
  pc::Adapter adapter = setup % 3 == 0   ? pc::Adapter::Colour
                        : setup % 3 == 1 ? pc::Adapter::Mono
                                         : pc::Adapter::Hercules;
  // As the fenro command does without --adapter: "/H" claims a Hercules card, so the machine
  // has one. (A colour card told "/H" gets its text at B000h, where it cannot show it, as the
  // option asks.)
  if (adapter == pc::Adapter::Colour && HasHerculesOption(arguments))
    adapter = pc::Adapter::Hercules;
  std::vector<std::string> environment = {"PATH=C:\\"};
  if (setup & 0x80) environment.push_back("MORVA=C:\\FONTS");
  pc::Machine machine(pc::Machine::Options{adapter, arguments, environment});

  auto owned = std::make_unique<MemoryHostFolder>();
  MemoryHostFolder& folder = *owned;
  // A fault byte with bit 6 set (and no fault) starts from the large folder.
  const StartFolder& start = Start(fault >= 0x40 && fault < 0x80);
  start.Build(folder);
  if (fault >= 0x80) {
    // One failure of one file service, at one of its first 8 calls.
    const auto op = static_cast<MemoryHostFolder::Op>((fault & 0x7F) % 14);
    folder.FailCall(op, ((fault >> 4) & 7) + 1, (fault & 1) ? EIO : ENOSPC);
  }
  machine.SetDrive(std::make_unique<pc::HostDosDrive>(std::move(owned)));

  FuzzFrontEnd front(data + 2, size - 2, folder, start);
  machine.SetFrontEnd(&front);
  machine.SetWriteWatch([&machine](uint16_t segment, uint16_t offset) {
    FUZZ_CHECK(machine.OnDisplay(segment, offset),
               "a write to display memory outside what the display shows");
  });
  fenro::UseMachine(&machine);
  fenro::ResetProgramState();
  try {
    fenro::MainSequence();
  } catch (const pc::ProgramExit&) {
  }
  fenro::UseMachine(nullptr);
  machine.SetFrontEnd(nullptr);
  CheckFolderWhole(folder, start);
  return 0;
}
