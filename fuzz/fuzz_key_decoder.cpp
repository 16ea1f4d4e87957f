// The terminal key decoder fed arbitrary bytes from the terminal: read outside ncurses (keys typed
// while the terminal was being asked something, late replies to the graphics probe among them)
// or, when bit 2 of byte 0 is set, read from the terminal's input as the front-end reads it. Bits
// 0-1 of byte 0 split the rest into up to four reads. What must hold: no crash; every byte gives at
// most two keyboard reads (a sequence or Alt-letter is 0 and a scan code); text of printable ASCII
// alone gives exactly its characters; Ctrl-Break comes only from a 1Ch byte (Ctrl-\), never from
// anything else that decodes to 1Ch, such as an overlong UTF-8 form.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include "host/libraries/curses.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "host/terminal/key_decoder.h"
#include "pc/machine.h"

namespace {

host::KeyDecoder* gDecoder = nullptr;
WINDOW* gInput = nullptr;
int gTypeFd = -1;  // the write end of the terminal's input
int gReadFd = -1;  // its read end, which the decoder reads

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  (void)argc;
  (void)argv;
  // An ncurses screen on no terminal, reading from a pipe: the decoder needs one for the
  // sequences it knows. No Esc delay: every input's bytes are all in the pipe before it is read.
  int fds[2];
  if (pipe(fds) != 0) return 0;
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  fcntl(fds[1], F_SETFL, O_NONBLOCK);
  gReadFd = fds[0];
  gTypeFd = fds[1];
  static std::FILE* out = std::fopen("/dev/null", "w");
  static std::FILE* in = fdopen(fds[0], "r");
  if (newterm("xterm-256color", out, in) == nullptr) return 0;
  set_escdelay(0);
  gInput = newpad(1, 1);
  host::KeyDecoder::PrepareWindow(gInput);
  static host::KeyDecoder decoder;
  decoder.Setup();
  gDecoder = &decoder;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (gDecoder == nullptr || size < 1) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  // A decoder per input, so no reply carries over; Setup taught ncurses once.
  host::KeyDecoder decoder = *gDecoder;
  pc::Machine machine(pc::Machine::Options{});
  const std::size_t pieces = data[0] % 4 + 1;
  const std::size_t step = bytes.size() / pieces + 1;
  const bool throughCurses = (data[0] & 4) != 0;
  for (std::size_t at = 0; at < bytes.size(); at += step) {
    const std::string_view piece = bytes.substr(at, step);
    if (!throughCurses) {
      decoder.QueueBytes(piece, machine);
      continue;
    }
    // A pipe holds 64 KiB, more than an input has.
    FUZZ_CHECK(write(gTypeFd, piece.data(), piece.size()) == static_cast<ssize_t>(piece.size()),
               "the input did not fit into the pipe");
    int pending = 0;
    while (ioctl(gReadFd, FIONREAD, &pending) == 0 && pending > 0) {
      FUZZ_CHECK(decoder.ReadFrom(gReadFd, machine), "the decoder took the input for its end");
    }
  }
  std::vector<uint8_t> keys;
  bool broken = false;
  try {
    while (machine.KeyWaiting()) keys.push_back(machine.ReadKey());
  } catch (const pc::ProgramExit&) {
    broken = true;  // Ctrl-Break: what was queued after it is dropped with it
    keys.push_back(0xFF);
  }
  FUZZ_CHECK(keys.size() <= 2 * bytes.size(), "more keyboard reads than two a byte");
  FUZZ_CHECK(!broken || bytes.find('\x1c') != std::string_view::npos,
             "Ctrl-Break without a 1Ch byte");
  bool printable = true;
  for (char c : bytes) printable = printable && c >= 0x20 && c < 0x7F;
  if (printable) {
    FUZZ_CHECK(std::string(keys.begin(), keys.end()) == bytes,
               "printable text did not give exactly its characters");
  }
  return 0;
}
