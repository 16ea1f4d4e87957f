// Terminal key input to PC keyboard reads. ncurses decodes the escape sequences (terminfo, plus
// the xterm sequences taught to it where terminfo lacks them); this turns its results into the
// character codes and scan codes the program reads from the machine's keyboard.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "pc/machine.h"

typedef struct _win_st WINDOW;

namespace host {

class KeyDecoder {
 public:
  // Teaches the current ncurses screen the extra sequences. Call once after newterm.
  void Setup();
  // The PC scan code of an ncurses key code, if the program knows that key.
  std::optional<uint8_t> ScanCode(int cursesKey) const;
  // Reads one key from `input`, waiting up to timeoutMs (0: only what has arrived), and queues
  // what it means in the machine. Esc followed at once by a letter is Alt with that letter.
  // Returns false when nothing arrived.
  bool ReadInto(WINDOW* input, int timeoutMs, pc::Machine& machine) const;
  // Queues the keys in bytes that were read from the terminal outside ncurses (typed while the
  // terminal was being asked something), decoded as ReadInto decodes them: the sequences ncurses
  // knows, Esc with a letter as Alt, UTF-8 characters. The bytes are all there is: a lone Esc at
  // the end is the Esc key.
  void QueueBytes(std::string_view bytes, pc::Machine& machine) const;

 private:
  struct Event {
    bool function;  // an ncurses key code rather than a character
    uint32_t code;
  };
  static std::optional<Event> Read(WINDOW* input, int timeoutMs);
  void Queue(const Event& event, pc::Machine& machine) const;

  std::unordered_map<int, uint8_t> scanCodes_;
};

// The scan code of Alt with a letter (either case), if `ch` is a letter.
std::optional<uint8_t> AltLetterScanCode(uint32_t ch);

}  // namespace host
