// The font reader fed arbitrary files. Byte 0 picks how the file is read, the rest is the file:
// - through the Get command (the name typed at the prompt), or ReadFont on its path;
// - and then through the drive's Read in chunks of 1 to 256 bytes.
// A font always becomes the file's first 12288 bytes, blank after a short file; the drive gives
// back exactly the file's bytes; no file stays open; the display gets no write outside its text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "app/program_state.h"
#include "font/the_font.h"
#include "fontfile/font_file.h"
#include "fuzz/fuzz_check.h"
#include "pc/front_end.h"
#include "pc/host_dos_drive.h"
#include "pc/machine.h"
#include "screen/console.h"
#include "settings/settings.h"
#include "support/memory_host_folder.h"

namespace {

constexpr std::size_t kFontBytes = 12288;

// Types "F.KDF", Enter, then Esc for any message box; ends the run when that is used up.
class TypingFrontEnd : public pc::FrontEnd {
 public:
  void WaitForKey(pc::Machine& machine) override {
    static const char kKeys[] = "F.KDF\r\x1b\x1b";
    if (next_ + 1 >= sizeof kKeys) throw pc::ProgramExit{3};
    machine.PushKey(static_cast<uint8_t>(kKeys[next_++]));
  }
  void Sleep(pc::Machine& machine, int ms) override {
    (void)machine;
    (void)ms;
  }

 private:
  std::size_t next_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const uint8_t how = data[0];
  const std::string file(reinterpret_cast<const char*>(data + 1), size - 1);

  pc::Machine machine(pc::Machine::Options{});
  auto owned = std::make_unique<pc::MemoryHostFolder>();
  pc::MemoryHostFolder& folder = *owned;
  folder.AddFile("f.kdf", file);
  auto drive = std::make_unique<pc::HostDosDrive>(std::move(owned));
  pc::HostDosDrive& hostDrive = *drive;
  machine.SetDrive(std::move(drive));
  TypingFrontEnd front;
  machine.SetFrontEnd(&front);
  machine.SetWriteWatch([&machine](uint16_t segment, uint16_t offset) {
    FUZZ_CHECK(segment == machine.TextSegment() && offset < 4000,
               "a write to display memory outside the text cells");
  });
  fenro::UseMachine(&machine);
  fenro::ResetProgramState();
  fenro::StartDir = "C:\\";
  int exit = -1;
  try {
    if (how & 1) {
      fenro::GetFont();
    } else {
      fenro::ReadFont("C:\\F.KDF");
    }
  } catch (const pc::ProgramExit& e) {
    exit = e.code;
  }
  FUZZ_CHECK(exit == -1, "reading a font waited for a key: a message box was shown");
  std::string expected = file.substr(0, kFontBytes);
  expected.resize(kFontBytes, '\0');
  FUZZ_CHECK(std::memcmp(fenro::TheFont.data(), expected.data(), kFontBytes) == 0,
             "the font is not the file's first 12288 bytes");
  FUZZ_CHECK(folder.OpenDescriptors() == 0, "the font file stayed open");

  int handle = -1;
  FUZZ_CHECK(hostDrive.OpenRead("F.KDF", handle) == pc::kDosOk, "the file does not open");
  const std::size_t chunk = static_cast<std::size_t>(how >> 1) % 256 + 1;
  std::string read;
  for (;;) {
    uint8_t buffer[256];
    std::size_t got = 0;
    FUZZ_CHECK(hostDrive.Read(handle, buffer, chunk, got) == pc::kDosOk, "a read failed");
    FUZZ_CHECK(got <= chunk, "a read gave more than it was asked for");
    read.append(reinterpret_cast<const char*>(buffer), got);
    if (got < chunk) break;
  }
  FUZZ_CHECK(read == file, "the drive's reads do not give the file's bytes");
  FUZZ_CHECK(hostDrive.Close(handle) == pc::kDosOk, "the close failed");
  FUZZ_CHECK(folder.OpenDescriptors() == 0, "the file stayed open after its close");

  fenro::UseMachine(nullptr);
  machine.SetFrontEnd(nullptr);
  return 0;
}
