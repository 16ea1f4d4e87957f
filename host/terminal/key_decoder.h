// Terminal key input to PC keyboard reads. The bytes are read from the terminal here, all that
// have arrived in one read (ncurses would read them one at a time), and decoded with the sequences
// ncurses knows (terminfo, plus the xterm sequences taught to it where terminfo lacks them) into
// the character codes and scan codes the program reads from the machine's keyboard. A key cut
// short at the end of a read (a lone Esc, the start of a sequence, part of a UTF-8 character)
// waits up to kEscDelayMs for its rest, as ncurses waits.
//
// Replies to the graphics probe that come after the probe stopped listening arrive among the keys:
// device attributes (ESC [ ? digits c), window reports such as the cell size (ESC [ digits t) and
// kitty graphics replies (ESC _ G ... ESC \). They are dropped whenever they come, even split
// across reads or across the probe's bytes and the input read after them. A sequence that begins
// like one but turns out otherwise, or stops coming for kReplyGapMs, is decoded as keys as before.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "font/code_page.h"
#include "host/pointer/pointer_event.h"
#include "pc/machine.h"

typedef struct _win_st WINDOW;

namespace host {

class KeyDecoder {
 public:
  // Teaches the current ncurses screen the extra sequences. Call once after newterm.
  void Setup();
  // Makes `input` the window ncurses reads keys for: its keypad on, so the terminal sends the
  // application-mode sequences terminfo names, and all eight bits of each byte kept.
  static void PrepareWindow(WINDOW* input);
  // The PC scan code of an ncurses key code, if the program knows that key.
  std::optional<uint8_t> ScanCode(int cursesKey) const;
  // Reads what has arrived from the terminal's input fd (the caller has seen it readable) and
  // queues the keys it means in the machine. Esc followed at once by a letter is Alt with that
  // letter. Returns false at the end of the input or on an error: the terminal has gone.
  bool ReadFrom(int fd, pc::Machine& machine);
  // Once WaitLimitMs has run out: what came of a reply whose rest never came is keys.
  void ExpireReply(pc::Machine& machine);
  // Queues the keys in bytes that were read from the terminal outside ncurses (typed while the
  // terminal was being asked something), decoded as ReadInto decodes them: the sequences ncurses
  // knows, Esc with a letter as Alt, UTF-8 characters. The bytes are all there is: a lone Esc at
  // the end is the Esc key; a reply cut short at the end waits for its rest from ReadInto.
  void QueueBytes(std::string_view bytes, pc::Machine& machine);

  // How long a wait for input may last before ExpireReply has something to do: the time left for
  // the rest of a reply cut short, -1 (no limit) when there is none.
  int WaitLimitMs() const { return reply_.empty() ? -1 : ReplyWaitLeftMs(); }

  // The mouse's reports read since the last call (xterm's SGR form, among the keys), in terminal
  // cells from 0.
  std::vector<PointerEvent> TakePointerEvents() { return std::exchange(pointer_, {}); }
  // What came after a mouse report is held back until the report's keys have been typed, so that
  // a key typed after a click reaches the program after the click's keys.
  bool HasHeldBytes() const { return !held_.empty(); }
  void QueueHeldBytes(pc::Machine& machine);

  // While set, keys are decoded and dropped, all but Ctrl-Break (the program cannot be seen).
  void DropKeys(bool drop) { dropKeys_ = drop; }
  // The code page typed characters are taken in (code page 437 until set); it must outlive the
  // decoder.
  void UseCodePage(const fenro::CodePage& page) { page_ = &page; }

  // How long the rest of a reply may take before what came of it is taken as keys.
  static constexpr int kReplyGapMs = 100;
  // How long the rest of a key's sequence may take (ncurses' ESCDELAY is set to the same).
  static constexpr int kEscDelayMs = 25;

 private:
  struct Event {
    bool function;  // an ncurses key code rather than a character
    uint32_t code;
  };
  using Clock = std::chrono::steady_clock;
  void Queue(const Event& event, pc::Machine& machine) const;
  void PushKey(pc::Machine& machine, uint8_t code) const;
  void PushExtendedKey(pc::Machine& machine, uint8_t scan) const;
  // Decodes the key at bytes[at] (a sequence, Alt-letter, Esc or a character); returns its length.
  std::size_t QueueKeyAt(std::string_view bytes, std::size_t at, pc::Machine& machine) const;
  // The length of the key sequence at bytes[at] (0 when none), its key code in `code`.
  std::size_t SequenceAt(std::string_view bytes, std::size_t at, int& code) const;
  // What ncurses' key_defined says of `text` (a key code, -1 for the beginning of a longer
  // sequence, 0 for neither), remembered: a look-up on each key rather than a walk through
  // ncurses' tree of sequences.
  int Defined(std::string_view text) const;
  // bytes end with what may be the start of a longer key: a lone Esc or the beginning of a
  // sequence, or a UTF-8 character cut short.
  bool EndsWithAKeyCutShort(std::string_view bytes) const;
  void StartReply(char introducer);
  // Adds the next input to the reply being read. False when it is no part of it: what was read of
  // the reply has been queued as keys and the input is to be decoded on its own.
  bool ContinueReply(const Event& event, pc::Machine& machine);
  void ReplyWasKeys(pc::Machine& machine);
  int ReplyWaitLeftMs() const;

  // A mouse report at bytes[at]: its length, its event kept (0 when there is none there; a report
  // cut short at the end is dropped, its rest never having come).
  std::size_t MouseReportAt(std::string_view bytes, std::size_t at);

  std::unordered_map<int, uint8_t> scanCodes_;
  std::vector<PointerEvent> pointer_;
  std::string held_;
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  mutable std::unordered_map<std::string, int, TextHash, std::equal_to<>> defined_;
  std::string reply_;  // the possible reply being read, from its Esc; empty when none
  Clock::time_point replyLastByte_;
  bool dropKeys_ = false;
  const fenro::CodePage* page_ = &fenro::Cp437Page();
};

// The scan code of Alt with a letter (either case), if `ch` is a letter.
std::optional<uint8_t> AltLetterScanCode(uint32_t ch);

}  // namespace host
