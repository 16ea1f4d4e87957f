#include "host/terminal/key_decoder.h"

#include <poll.h>
#include <unistd.h>
#include "host/libraries/curses.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <string_view>

#include "host/codepage/screen_characters.h"

namespace host {
namespace {

constexpr uint8_t kEsc = 27;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kCtrlZ = 26;
constexpr uint8_t kCtrlBackslash = 28;  // Ctrl-Break on this keyboard

// Keys with an ncurses key code of their own.
struct NamedKey {
  int cursesKey;
  uint8_t scan;
};
const std::array kNamedKeys = {
    NamedKey{KEY_UP, 72},     NamedKey{KEY_DOWN, 80},   NamedKey{KEY_LEFT, 75},
    NamedKey{KEY_RIGHT, 77},  NamedKey{KEY_HOME, 71},   NamedKey{KEY_END, 79},
    NamedKey{KEY_PPAGE, 73},  NamedKey{KEY_NPAGE, 81},  NamedKey{KEY_IC, 82},
    NamedKey{KEY_DC, 83},     NamedKey{KEY_BTAB, 15},   NamedKey{KEY_F(11), 133},
    NamedKey{KEY_F(12), 134}, NamedKey{KEY_A1, 71},     NamedKey{KEY_A3, 73},
    NamedKey{KEY_B2, 76},     NamedKey{KEY_C1, 79},     NamedKey{KEY_C3, 81},
    NamedKey{KEY_FIND, 71},   NamedKey{KEY_SELECT, 79},
};

// Sequences terminals send that a terminfo entry may not list (cursor keys in normal and
// application mode, the rxvt and VT220 forms of Home and End, the VT100 F1-F4).
struct ExtraSequence {
  const char* sequence;
  int cursesKey;
};
const std::array kExtraSequences = {
    ExtraSequence{"\033[A", KEY_UP},      ExtraSequence{"\033OA", KEY_UP},
    ExtraSequence{"\033[B", KEY_DOWN},    ExtraSequence{"\033OB", KEY_DOWN},
    ExtraSequence{"\033[C", KEY_RIGHT},   ExtraSequence{"\033OC", KEY_RIGHT},
    ExtraSequence{"\033[D", KEY_LEFT},    ExtraSequence{"\033OD", KEY_LEFT},
    ExtraSequence{"\033[H", KEY_HOME},    ExtraSequence{"\033OH", KEY_HOME},
    ExtraSequence{"\033[1~", KEY_HOME},   ExtraSequence{"\033[7~", KEY_HOME},
    ExtraSequence{"\033[F", KEY_END},     ExtraSequence{"\033OF", KEY_END},
    ExtraSequence{"\033[4~", KEY_END},    ExtraSequence{"\033[8~", KEY_END},
    ExtraSequence{"\033[2~", KEY_IC},     ExtraSequence{"\033[3~", KEY_DC},
    ExtraSequence{"\033[5~", KEY_PPAGE},  ExtraSequence{"\033[6~", KEY_NPAGE},
    ExtraSequence{"\033[Z", KEY_BTAB},    ExtraSequence{"\033OP", KEY_F(1)},
    ExtraSequence{"\033OQ", KEY_F(2)},    ExtraSequence{"\033OR", KEY_F(3)},
    ExtraSequence{"\033OS", KEY_F(4)},    ExtraSequence{"\033[11~", KEY_F(1)},
    ExtraSequence{"\033[12~", KEY_F(2)},  ExtraSequence{"\033[13~", KEY_F(3)},
    ExtraSequence{"\033[14~", KEY_F(4)},  ExtraSequence{"\033[15~", KEY_F(5)},
    ExtraSequence{"\033[17~", KEY_F(6)},  ExtraSequence{"\033[18~", KEY_F(7)},
    ExtraSequence{"\033[19~", KEY_F(8)},  ExtraSequence{"\033[20~", KEY_F(9)},
    ExtraSequence{"\033[21~", KEY_F(10)}, ExtraSequence{"\033[23~", KEY_F(11)},
    ExtraSequence{"\033[24~", KEY_F(12)},
};

// Control-modified keys: terminfo names them as extended capabilities (screen's entry has none),
// with the xterm sequence as the fallback.
struct ControlKey {
  const char* capability;
  const char* xtermSequence;
  uint8_t scan;
};
const std::array kControlKeys = {
    ControlKey{"kLFT5", "\033[1;5D", 115}, ControlKey{"kRIT5", "\033[1;5C", 116},
    ControlKey{"kEND5", "\033[1;5F", 117}, ControlKey{"kPRV5", "\033[5;5~", 132},
    ControlKey{"kNXT5", "\033[6;5~", 118}, ControlKey{"kHOM5", "\033[1;5H", 119},
};
// Key codes for sequences this decoder defines itself, far above those ncurses hands out.
constexpr int kOwnKeyBase = KEY_MAX + 0x400;

// PC scan codes of the letter keys A..Z.
constexpr std::array<uint8_t, 26> kLetterScan = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                 36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                 31, 20, 22, 47, 17, 45, 21, 44};

bool Usable(const char* capability) {
  return capability != nullptr && capability != reinterpret_cast<const char*>(-1) &&
         *capability != '\0';
}

// The length of the UTF-8 form that begins with `lead`; 0 for a byte that begins none.
std::size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;  // continuation bytes, C0 and C1 (only ever overlong), F5 to FF (past U+10FFFF)
}

// The character at bytes[at] in UTF-8; `length` is set to the bytes it takes, or, when they are
// no UTF-8 (malformed, cut short, overlong, a surrogate, past U+10FFFF), to the bytes to skip:
// the lead and the continuation bytes after it.
std::optional<uint32_t> DecodeUtf8(std::string_view bytes, std::size_t at, std::size_t& length) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  const std::size_t expected = Utf8Length(lead);
  length = 1;
  if (expected == 0) return std::nullopt;
  uint32_t value = expected == 1 ? lead : lead & (0x7Fu >> expected);
  while (length < expected && at + length < bytes.size() &&
         (static_cast<unsigned char>(bytes[at + length]) & 0xC0) == 0x80) {
    value = (value << 6) | (static_cast<unsigned char>(bytes[at + length]) & 0x3Fu);
    ++length;
  }
  if (length < expected) return std::nullopt;
  static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[expected] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<uint8_t> AltLetterScanCode(uint32_t ch) {
  if (ch >= 'a' && ch <= 'z') return kLetterScan[ch - 'a'];
  if (ch >= 'A' && ch <= 'Z') return kLetterScan[ch - 'A'];
  return std::nullopt;
}

void KeyDecoder::PrepareWindow(WINDOW* input) {
  keypad(input, TRUE);
  // meta() also sends the terminal's meta mode sequence (xterm's "Alt sets the eighth bit"),
  // which would change what Alt with a letter sends; it is held back for the call.
  char* metaOn = tigetstr("smm");
  const bool held = Usable(metaOn);
  const char first = held ? metaOn[0] : '\0';
  if (held) metaOn[0] = '\0';
  meta(input, TRUE);
  if (held) metaOn[0] = first;
}

void KeyDecoder::Setup() {
  scanCodes_.clear();
  defined_.clear();
  for (const NamedKey& key : kNamedKeys) scanCodes_[key.cursesKey] = key.scan;
  for (int f = 1; f <= 10; ++f) scanCodes_[KEY_F(f)] = static_cast<uint8_t>(58 + f);
  for (const ExtraSequence& extra : kExtraSequences) {
    const int existing = key_defined(extra.sequence);
    if (existing == 0) {
      define_key(extra.sequence, extra.cursesKey);
    } else if (existing > 0 && !scanCodes_.contains(existing)) {
      // Some entries give such a sequence a name of their own (linux: \E[Z); it is still the key.
      scanCodes_[existing] = scanCodes_.at(extra.cursesKey);
    }
  }
  int ownKey = kOwnKeyBase;
  for (const ControlKey& key : kControlKeys) {
    char* fromTerminfo = tigetstr(key.capability);
    int code = Usable(fromTerminfo) ? key_defined(fromTerminfo) : 0;
    if (code <= 0) code = key_defined(key.xtermSequence);
    if (code <= 0) code = ownKey++;
    if (Usable(fromTerminfo) && key_defined(fromTerminfo) == 0) define_key(fromTerminfo, code);
    if (key_defined(key.xtermSequence) == 0) define_key(key.xtermSequence, code);
    scanCodes_[code] = key.scan;
  }
}

std::optional<uint8_t> KeyDecoder::ScanCode(int cursesKey) const {
  const auto it = scanCodes_.find(cursesKey);
  if (it == scanCodes_.end()) return std::nullopt;
  return it->second;
}

namespace {

constexpr std::size_t kLongestSequence = 16;

// More texts than keys a terminal has; garbage after an Esc cannot make the memory grow for ever.
constexpr std::size_t kMostRemembered = 4096;

// Longer than any reply a terminal sends to the probe (kitty's error texts included).
constexpr std::size_t kLongestReply = 256;

enum class ReplyMatch { Partial, Whole, None };

// Whether `text` (from its Esc) is a terminal's reply, the start of one, or no reply.
ReplyMatch MatchReply(std::string_view text) {
  if (text.size() > kLongestReply) return ReplyMatch::None;
  if (text.size() < 3) return ReplyMatch::Partial;
  if (text[1] == '[') {
    // ESC [ ? <digits ;> c (device attributes) or ESC [ <digits ;> t (window reports).
    const bool attributes = text[2] == '?';
    bool digits = false;
    for (std::size_t at = attributes ? 3 : 2; at < text.size(); ++at) {
      const char ch = text[at];
      if (ch >= '0' && ch <= '9') {
        digits = true;
      } else if (ch != ';') {
        const bool whole = at + 1 == text.size() && (attributes ? ch == 'c' : ch == 't' && digits);
        return whole ? ReplyMatch::Whole : ReplyMatch::None;
      }
    }
    return ReplyMatch::Partial;
  }
  // ESC _ G <anything> ESC backslash (kitty graphics).
  if (text[1] != '_' || text[2] != 'G') return ReplyMatch::None;
  if (text.size() >= 5 && text.ends_with("\033\\")) return ReplyMatch::Whole;
  return ReplyMatch::Partial;
}

}  // namespace

int KeyDecoder::Defined(std::string_view text) const {
  if (const auto it = defined_.find(text); it != defined_.end()) return it->second;
  if (defined_.size() >= kMostRemembered) defined_.clear();
  std::string key(text);
  const int result = key_defined(key.c_str());
  defined_.emplace(std::move(key), result);
  return result;
}

// ncurses' key_defined also names the key of a sequence with bytes after it, so the shortest
// match is the key's own sequence.
std::size_t KeyDecoder::SequenceAt(std::string_view bytes, std::size_t at, int& code) const {
  const std::size_t longest = std::min(bytes.size() - at, kLongestSequence);
  for (std::size_t length = 2; length <= longest; ++length) {
    code = Defined(bytes.substr(at, length));
    if (code > 0) return length;
  }
  return 0;
}

std::size_t KeyDecoder::QueueKeyAt(std::string_view bytes, std::size_t at,
                                   pc::Machine& machine) const {
  if (static_cast<unsigned char>(bytes[at]) == kEsc) {
    int code = 0;
    const std::size_t length = SequenceAt(bytes, at, code);
    if (length > 0) {
      Queue(Event{true, static_cast<uint32_t>(code)}, machine);
      return length;
    }
    if (at + 1 < bytes.size()) {
      if (const auto scan = AltLetterScanCode(static_cast<unsigned char>(bytes[at + 1]))) {
        PushExtendedKey(machine, *scan);
        return 2;
      }
    }
    PushKey(machine, kEsc);
    return 1;
  }
  std::size_t length = 1;
  if (const auto ch = DecodeUtf8(bytes, at, length)) Queue(Event{false, *ch}, machine);
  return length;
}

void KeyDecoder::QueueBytes(std::string_view bytes, pc::Machine& machine) {
  std::size_t at = 0;
  int code = 0;
  while (at < bytes.size()) {
    if (!reply_.empty() &&
        ContinueReply(Event{false, static_cast<unsigned char>(bytes[at])}, machine)) {
      ++at;
      continue;
    }
    if (static_cast<unsigned char>(bytes[at]) == kEsc && at + 1 < bytes.size() &&
        (bytes[at + 1] == '[' || bytes[at + 1] == '_') && SequenceAt(bytes, at, code) == 0) {
      StartReply(bytes[at + 1]);
      at += 2;
      continue;
    }
    at += QueueKeyAt(bytes, at, machine);
  }
}

bool KeyDecoder::EndsWithAKeyCutShort(std::string_view bytes) const {
  const std::size_t from = bytes.size() > kLongestSequence ? bytes.size() - kLongestSequence : 0;
  const std::size_t esc = bytes.find_last_of(static_cast<char>(kEsc));
  if (esc != std::string_view::npos && esc >= from && Defined(bytes.substr(esc)) < 0) {
    return true;  // ncurses: "a prefix of a longer key"
  }
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((byte & 0xC0) != 0x80) return Utf8Length(byte) > back;  // the last character's lead
  }
  return false;
}

bool KeyDecoder::ReadFrom(int fd, pc::Machine& machine) {
  std::string bytes;
  char buffer[512];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      if (bytes.empty()) return true;  // a signal came first: the loop looks at it
    } else if (n <= 0) {
      if (bytes.empty()) return false;
      // The end came after a key cut short: it is all there is.
    } else {
      bytes.append(buffer, static_cast<std::size_t>(n));
      if (EndsWithAKeyCutShort(bytes)) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, kEscDelayMs) > 0) continue;  // its rest, or whatever comes next
      }
    }
    QueueBytes(bytes, machine);
    return true;
  }
}

void KeyDecoder::ExpireReply(pc::Machine& machine) {
  if (!reply_.empty() && ReplyWaitLeftMs() == 0) ReplyWasKeys(machine);
}

void KeyDecoder::StartReply(char introducer) {
  reply_.assign({static_cast<char>(kEsc), introducer});
  replyLastByte_ = Clock::now();
}

bool KeyDecoder::ContinueReply(const Event& event, pc::Machine& machine) {
  if (!event.function && event.code < 0x80) {
    reply_ += static_cast<char>(event.code);
    switch (MatchReply(reply_)) {
      case ReplyMatch::Partial:
        replyLastByte_ = Clock::now();
        return true;
      case ReplyMatch::Whole:
        reply_.clear();  // dropped: it means nothing to the program
        return true;
      case ReplyMatch::None:
        // A plain character that ends it may finish a key's sequence (one cut short at the end
        // of the probe's bytes); an Esc begins something new.
        if (event.code != kEsc) {
          ReplyWasKeys(machine);
          return true;
        }
        reply_.pop_back();
        break;
    }
  }
  ReplyWasKeys(machine);
  return false;
}

void KeyDecoder::ReplyWasKeys(pc::Machine& machine) {
  const std::string bytes = std::move(reply_);
  reply_.clear();
  for (std::size_t at = 0; at < bytes.size();) at += QueueKeyAt(bytes, at, machine);
}

int KeyDecoder::ReplyWaitLeftMs() const {
  const auto waited =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - replyLastByte_).count();
  return waited >= kReplyGapMs ? 0 : static_cast<int>(kReplyGapMs - waited);
}

void KeyDecoder::PushKey(pc::Machine& machine, uint8_t code) const {
  if (!dropKeys_) machine.PushKey(code);
}

void KeyDecoder::PushExtendedKey(pc::Machine& machine, uint8_t scan) const {
  if (!dropKeys_) machine.PushExtendedKey(scan);
}

void KeyDecoder::Queue(const Event& event, pc::Machine& machine) const {
  if (event.function) {
    const int key = static_cast<int>(event.code);
    if (key == KEY_BACKSPACE) {
      PushKey(machine, kBackspace);
    } else if (key == KEY_ENTER) {
      PushKey(machine, kEnter);
    } else if (key == KEY_SUSPEND) {
      PushKey(machine, kCtrlZ);  // the Linux console's entry names Ctrl-Z the suspend key
    } else if (const auto scan = ScanCode(key)) {
      PushExtendedKey(machine, *scan);
    }
    return;  // other keys (resize, mouse, unknown functions) mean nothing to the program
  }
  const uint32_t ch = event.code;
  if (ch == kCtrlBackslash) {
    machine.PushBreak();
  } else if (ch == 0x7F || ch == kBackspace) {
    PushKey(machine, kBackspace);
  } else if (ch == 0) {
    PushExtendedKey(machine, 3);  // Ctrl-@, as the PC keyboard reports it
  } else if (ch < 0x20) {
    PushKey(machine, static_cast<uint8_t>(ch));
  } else if (const auto code = TypedCode(*page_, ch)) {
    PushKey(machine, *code);
  }
}

}  // namespace host
