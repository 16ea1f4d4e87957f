#include "host/terminal/key_decoder.h"

#include <poll.h>
#include <unistd.h>
#include "host/libraries/curses.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <string_view>

#include "font/utf8.h"
#include "host/codepage/screen_characters.h"
#include "host/terminal/mouse_report.h"
#include "pc/scan_codes.h"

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
    NamedKey{KEY_UP, pc::kScanUp},         NamedKey{KEY_DOWN, pc::kScanDown},
    NamedKey{KEY_LEFT, pc::kScanLeft},     NamedKey{KEY_RIGHT, pc::kScanRight},
    NamedKey{KEY_HOME, pc::kScanHome},     NamedKey{KEY_END, pc::kScanEnd},
    NamedKey{KEY_PPAGE, pc::kScanPgUp},    NamedKey{KEY_NPAGE, pc::kScanPgDn},
    NamedKey{KEY_IC, pc::kScanIns},        NamedKey{KEY_DC, pc::kScanDel},
    NamedKey{KEY_BTAB, pc::kScanShiftTab}, NamedKey{KEY_F(11), pc::kScanF11},
    NamedKey{KEY_F(12), pc::kScanF12},     NamedKey{KEY_A1, pc::kScanHome},
    NamedKey{KEY_A3, pc::kScanPgUp},       NamedKey{KEY_B2, pc::kScanCentre},
    NamedKey{KEY_C1, pc::kScanEnd},        NamedKey{KEY_C3, pc::kScanPgDn},
    NamedKey{KEY_FIND, pc::kScanHome},     NamedKey{KEY_SELECT, pc::kScanEnd},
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
    ControlKey{"kLFT5", "\033[1;5D", pc::kScanCtrlLeft},
    ControlKey{"kRIT5", "\033[1;5C", pc::kScanCtrlRight},
    ControlKey{"kEND5", "\033[1;5F", pc::kScanCtrlEnd},
    ControlKey{"kPRV5", "\033[5;5~", pc::kScanCtrlPgUp},
    ControlKey{"kNXT5", "\033[6;5~", pc::kScanCtrlPgDn},
    ControlKey{"kHOM5", "\033[1;5H", pc::kScanCtrlHome},
};
// Key codes for sequences this decoder defines itself, far above those ncurses hands out.
constexpr int kOwnKeyBase = KEY_MAX + 0x400;

bool Usable(const char* capability) {
  return capability != nullptr && capability != reinterpret_cast<const char*>(-1) &&
         *capability != '\0';
}

}  // namespace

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
  for (int f = 1; f <= 10; ++f) scanCodes_[KEY_F(f)] = pc::FunctionKeyScanCode(f);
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
      if (const auto scan = pc::LetterScanCode(static_cast<unsigned char>(bytes[at + 1]))) {
        PushExtendedKey(machine, *scan);
        return 2;
      }
    }
    PushKey(machine, kEsc);
    return 1;
  }
  const fenro::Utf8Character ch = fenro::DecodeUtf8(bytes, at);
  if (ch.code) Queue(Event{false, *ch.code}, machine);
  return ch.length;
}

void KeyDecoder::QueueBytes(std::string_view bytes, pc::Machine& machine) {
  if (!held_.empty()) {
    held_.append(bytes);  // after what is held back already
    return;
  }
  std::size_t at = 0;
  int code = 0;
  while (at < bytes.size()) {
    if (!reply_.empty() &&
        ContinueReply(Event{false, static_cast<unsigned char>(bytes[at])}, machine)) {
      ++at;
      continue;
    }
    const std::size_t events = pointer_.size();
    if (const std::size_t report = MouseReportAt(bytes, at)) {
      at += report;
      if (pointer_.size() > events && at < bytes.size()) {
        held_.assign(bytes.substr(at));
        return;
      }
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

void KeyDecoder::QueueHeldBytes(pc::Machine& machine) {
  const std::string bytes = std::move(held_);
  held_.clear();
  QueueBytes(bytes, machine);
}

std::size_t KeyDecoder::MouseReportAt(std::string_view bytes, std::size_t at) {
  if (static_cast<unsigned char>(bytes[at]) != kEsc) return 0;
  std::size_t length = 0;
  MouseReport report;
  switch (MatchMouseReport(bytes.substr(at), length, report)) {
    case ReportMatch::None:
      return 0;
    case ReportMatch::Partial:
      // A lone Esc or Esc [ at the end may be keys; only the report's own beginning is dropped.
      return bytes.size() - at >= 3 ? bytes.size() - at : 0;
    case ReportMatch::Whole:
      if (const auto event = report.AsPointerEvent(); event && !dropKeys_)
        pointer_.push_back(*event);
      return length;
  }
  return 0;
}

bool KeyDecoder::EndsWithAKeyCutShort(std::string_view bytes) const {
  const std::size_t from = bytes.size() > kLongestSequence ? bytes.size() - kLongestSequence : 0;
  const std::size_t esc = bytes.find_last_of(static_cast<char>(kEsc));
  std::size_t length = 0;
  MouseReport report;
  if (esc != std::string_view::npos &&
      MatchMouseReport(bytes.substr(esc), length, report) == ReportMatch::Partial) {
    return true;  // a mouse report, its rest on the way
  }
  if (esc != std::string_view::npos && esc >= from && Defined(bytes.substr(esc)) < 0) {
    return true;  // ncurses: "a prefix of a longer key"
  }
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((byte & 0xC0) != 0x80) return fenro::Utf8Length(byte) > back;  // the last character's lead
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
    PushExtendedKey(machine, pc::kScanCtrlAt);
  } else if (ch < 0x20) {
    PushKey(machine, static_cast<uint8_t>(ch));
  } else if (const auto code = TypedCode(*page_, ch)) {
    PushKey(machine, *code);
  }
}

}  // namespace host
