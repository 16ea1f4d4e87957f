// The terminal key decoder fed arbitrary bytes read from the terminal outside ncurses (keys typed
// while the terminal was being asked something, late replies to the graphics probe among them).
// Byte 0 splits the rest into up to four reads. What must hold: no crash; every byte gives at
// most two keyboard reads (a sequence or Alt-letter is 0 and a scan code); text of printable
// ASCII alone gives exactly its characters.
#include <curses.h>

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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  (void)argc;
  (void)argv;
  // An ncurses screen on no terminal: the decoder needs one for the sequences it knows.
  static std::FILE* out = std::fopen("/dev/null", "w");
  static std::FILE* in = std::fopen("/dev/null", "r");
  if (newterm("xterm-256color", out, in) == nullptr) return 0;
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
  for (std::size_t at = 0; at < bytes.size(); at += step) {
    decoder.QueueBytes(bytes.substr(at, step), machine);
  }
  std::vector<uint8_t> keys;
  try {
    while (machine.KeyWaiting()) keys.push_back(machine.ReadKey());
  } catch (const pc::ProgramExit&) {
    keys.push_back(0xFF);  // Ctrl-Break: what was queued after it is dropped with it
  }
  FUZZ_CHECK(keys.size() <= 2 * bytes.size(), "more keyboard reads than two a byte");
  bool printable = true;
  for (char c : bytes) printable = printable && c >= 0x20 && c < 0x7F;
  if (printable) {
    FUZZ_CHECK(std::string(keys.begin(), keys.end()) == bytes,
               "printable text did not give exactly its characters");
  }
  return 0;
}
