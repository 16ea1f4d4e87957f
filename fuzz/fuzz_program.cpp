// The whole program, headless, driven by an arbitrary key stream over a small folder of fonts.
//
// Input: byte 0 picks the adapter and the program arguments, byte 1 may inject one failure into
// the folder's file services or pick a large folder, every later byte is one console read (0 and
// the next byte make an extended key). Each input runs on a fresh machine, folder and program
// state; every 16th key wait two files appear in or vanish from the folder. What must always hold,
// checked at every key wait and at the end:
// - no write to display memory outside the 2000 text cells while text is shown, or outside the
//   graphics pages while graphics are shown;
// - every font file is either its old content or a complete new 12288-byte file, and no
//   temporary file is left beside it;
// - a link inside the root still leads to its target, and nothing is written through a link
//   that leads out of the root;
// - no file descriptor stays open once the program waits for a key.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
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
#include "screen/console.h"
#include "support/memory_host_folder.h"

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
// a long lower-case name that gets an alias, an entry that is not a regular file, and links: to a
// font and to a folder inside the root, to nothing, and out of the root (given as targets that
// climb above it). The large form adds more names than the sorted name list holds and folders
// past the picker's pages; a few of its files are whole fonts. ROMAN.KDF has a second name.
struct StartFolder {
  std::map<std::string, std::string> files;  // host path -> bytes
  std::vector<std::string> folders;
  std::map<std::string, std::string> insideLinks;   // path -> target, from the root
  std::map<std::string, std::string> outsideLinks;  // path -> a target outside the root
  std::string danglingLink = "GONE.KDF";
  // Built once; each run starts from a copy.
  std::unique_ptr<MemoryHostFolder> built = std::make_unique<MemoryHostFolder>();

  explicit StartFolder(bool large) {
    files["ROMAN.KDF"] = Pattern(kFontBytes, 1);
    files["short.kd1"] = Pattern(100, 2);
    files["Long Font Name.kdf"] = Pattern(kFontBytes + 5, 3);
    files["fonts/SCRIPT.KDF"] = Pattern(kFontBytes, 4);
    files["fonts/old/a.kd2"] = Pattern(kFontBytes, 5);
    folders = {"fonts", "fonts/old"};
    insideLinks = {{"LINK.KDF", "ROMAN.KDF"},
                   {"linked fonts", "fonts"},
                   {"fonts/old/up.kdf", "fonts/SCRIPT.KDF"}};
    outsideLinks = {{"OUTSIDE.KDF", "../outside/SECRET.KDF"},
                    {"fonts/escape.kdf", "fonts/../../../outside/x.kdf"},
                    {"system", "/outside/etc"}};
    if (large) AddManyNames();
    Build();
  }

  void AddManyNames() {
    for (int i = 0; i < 230; ++i) {
      files["many/font" + std::to_string(i) +
            (i % 3 == 0 ? ".kdf" : ".KD" + std::to_string(i % 10))] =
          Pattern(i % 70 == 0 ? kFontBytes : static_cast<std::size_t>(i), i);
    }
    folders.push_back("many");
    for (int i = 0; i < 40; ++i) folders.push_back("many/sub folder " + std::to_string(i));
  }

  void Build() {
    MemoryHostFolder& folder = *built;
    for (const std::string& dir : folders) folder.AddDirectory(dir);
    folder.AddSpecial("pipe.kdf");
    for (const auto& [path, bytes] : files) folder.AddFile(path, bytes);
    for (const auto& [path, target] : insideLinks) folder.AddSymlink(path, target);
    for (const auto& [path, target] : outsideLinks) folder.AddSymlink(path, target);
    folder.AddSymlink(danglingLink, "nothing here.kdf");
    // A font with a second name: a Save must give both names the new font.
    folder.AddHardLink("fonts/twin.kdf", "ROMAN.KDF");
  }

  bool IsLink(const std::string& path) const {
    return insideLinks.contains(path) || outsideLinks.contains(path) || path == danglingLink;
  }
};

const StartFolder& Start(bool large) {
  static const StartFolder small(false);
  static const StartFolder big(true);
  return large ? big : small;
}

// Files that come and go while the program runs, as another process might make them: a long name
// that sorts before "Long Font Name.kdf" and so would shift its alias, and a name in a subfolder.
// Their names are what matters; short contents keep the change cheap.
const std::map<std::string, std::string>& ComingAndGoing() {
  static const std::map<std::string, std::string> files = {
      {"Long Font Name a.kdf", Pattern(60, 6)},
      {"fonts/NEW.KDF", Pattern(70, 7)},
  };
  return files;
}

// Bytes a run has not written are still shared with the start folder it was cloned from, so most
// files are found old without comparing them.
bool SameBytes(const std::shared_ptr<const std::string>& a,
               const std::shared_ptr<const std::string>& b) {
  return a == b || (a && b && *a == *b);
}

void CheckFolder(const MemoryHostFolder& folder, const StartFolder& start, const std::string& dir) {
  for (const std::string& name : folder.Names(dir)) {
    const std::string path = dir.empty() ? name : dir + "/" + name;
    FUZZ_CHECK(name.empty() || name[0] != '.', "a temporary file was left in the folder");
    if (path == "pipe.kdf" || start.IsLink(path)) continue;
    const std::shared_ptr<const std::string> bytes = folder.SharedContents(path);
    if (!bytes) {  // a folder
      CheckFolder(folder, start, path);
      continue;
    }
    if (bytes->size() == kFontBytes) continue;                 // a whole font, old or new
    if (bytes == start.built->SharedContents(path)) continue;  // never written
    auto old = start.files.find(path);
    auto other = ComingAndGoing().find(path);
    const bool isOld = (old != start.files.end() && *bytes == old->second) ||
                       (other != ComingAndGoing().end() && *bytes == other->second);
    FUZZ_CHECK(isOld, "a font file is neither its old content nor a complete new one");
  }
}

void CheckFolderWhole(const MemoryHostFolder& folder, const StartFolder& start) {
  CheckFolder(folder, start, "");
  for (const auto& [path, bytes] : start.files) {
    FUZZ_CHECK(folder.Exists(path), "a font file disappeared");
  }
  // A save through a link writes the file it leads to; the link stays a link.
  for (const auto& [path, target] : start.insideLinks) {
    FUZZ_CHECK(SameBytes(folder.SharedContents(path), folder.SharedContents(target)) &&
                   folder.Names(path) == folder.Names(target),
               "a link no longer leads to its target");
  }
  // Nothing is written through a link that leads out of the root, nor in its place.
  for (const auto& [path, target] : start.outsideLinks) {
    FUZZ_CHECK(!folder.Exists(path), "a link out of the root was written through or replaced");
  }
  // (A folder here cannot climb above its root, so a write through one of them would land there.)
  FUZZ_CHECK(!folder.Exists("outside"), "a file was made where a link out of the root leads");
}

// The machine keeps count of the writes that missed the display; looking at the count once per
// wait costs far less than a watch on every write, and the first stray write is still named.
void CheckDisplayWrites(const pc::Machine& machine) {
  const pc::Machine::StrayWrites& strays = machine.Strays();
  if (strays.count != 0) {
    std::fprintf(stderr, "%llu stray writes, the first at %04X:%04X\n",
                 static_cast<unsigned long long>(strays.count), strays.segment, strays.offset);
  }
  FUZZ_CHECK(strays.count == 0, "a write to display memory outside what the display shows");
}

class FuzzFrontEnd : public pc::FrontEnd {
 public:
  FuzzFrontEnd(const uint8_t* keys, std::size_t size, MemoryHostFolder& folder,
               const StartFolder& start)
      : keys_(keys), size_(size), folder_(folder), start_(start) {}

  void WaitForKey(pc::Machine& machine) override {
    CheckDisplayWrites(machine);
    FUZZ_CHECK(folder_.OpenDescriptors() == 0, "a file stayed open while the program waits");
    CheckFolderIfChanged();
    if (next_ >= size_) throw pc::ProgramExit{3};
    // Every few keys the folder changes under the program, between one key and the next.
    if (++waits_ % kWaitsPerChange == 0) ComeOrGo();
    machine.PushKey(keys_[next_++]);
  }
  void Sleep(pc::Machine& machine, int ms) override {
    (void)ms;
    CheckDisplayWrites(machine);
  }

  // Files change only through these calls; the folder is looked at again only after one.
  void CheckFolderIfChanged() {
    const int changes = folder_.Calls(MemoryHostFolder::Op::CreateTemporary) +
                        folder_.Calls(MemoryHostFolder::Op::Publish);
    if (changes != checkedChanges_) {
      CheckFolderWhole(folder_, start_);
      checkedChanges_ = changes;
    }
  }

 private:
  static constexpr int kWaitsPerChange = 16;

  // The program may save over these files (they stay) but never removes one, so they are there
  // exactly while the last change made them.
  void ComeOrGo() {
    comersPresent_ = !comersPresent_;
    for (const auto& [path, bytes] : ComingAndGoing()) {
      if (comersPresent_) {
        folder_.AddFile(path, bytes);
      } else {
        folder_.Remove(path);
      }
    }
  }

  const uint8_t* keys_;
  std::size_t size_;
  std::size_t next_ = 0;
  MemoryHostFolder& folder_;
  const StartFolder& start_;
  int checkedChanges_ = 0;
  int waits_ = 0;
  bool comersPresent_ = false;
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

  // A fault byte from 40h to 4Fh (no fault) starts from the large folder: one input in 16, as
  // copying it costs more than most runs over it.
  const StartFolder& start = Start(fault >= 0x40 && fault < 0x50);
  std::unique_ptr<MemoryHostFolder> owned = start.built->Clone();
  MemoryHostFolder& folder = *owned;
  if (fault >= 0x80) {
    // One failure of one file service, at one of its first 8 calls.
    const auto op = static_cast<MemoryHostFolder::Op>((fault & 0x7F) % MemoryHostFolder::kOps);
    folder.FailCall(op, ((fault >> 4) & 7) + 1, (fault & 1) ? EIO : ENOSPC);
  }
  machine.SetDrive(std::make_unique<pc::HostDosDrive>(std::move(owned)));

  FuzzFrontEnd front(data + 2, size - 2, folder, start);
  machine.SetFrontEnd(&front);
  fenro::UseMachine(&machine);
  fenro::ResetProgramState();
  try {
    fenro::MainSequence();
  } catch (const pc::ProgramExit&) {
  }
  fenro::UseMachine(nullptr);
  machine.SetFrontEnd(nullptr);
  CheckDisplayWrites(machine);
  front.CheckFolderIfChanged();
  return 0;
}
