#include "host/headless/key_script.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "font/quote_input.h"
#include "host/codepage/screen_characters.h"

namespace host {

namespace {

using Kind = ScriptEvent::Kind;

// Built once, on the first call, and shared by the parses after it. The keys are views, so they
// must point at text that lives as long as the table: literals or the static arrays below.
const std::unordered_map<std::string_view, ScriptEvent>& Names() {
  static const std::unordered_map<std::string_view, ScriptEvent> names = [] {
    std::unordered_map<std::string_view, ScriptEvent> table = {
        {"Enter", {Kind::Key, 13}},
        {"Esc", {Kind::Key, 27}},
        {"Tab", {Kind::Key, 9}},
        {"BS", {Kind::Key, 8}},
        {"Space", {Kind::Key, 32}},
        {"lt", {Kind::Key, '<'}},
        {"Up", {Kind::Extended, 72}},
        {"Down", {Kind::Extended, 80}},
        {"Left", {Kind::Extended, 75}},
        {"Right", {Kind::Extended, 77}},
        {"Home", {Kind::Extended, 71}},
        {"End", {Kind::Extended, 79}},
        {"PgUp", {Kind::Extended, 73}},
        {"PgDn", {Kind::Extended, 81}},
        {"Ins", {Kind::Extended, 82}},
        {"Del", {Kind::Extended, 83}},
        {"S-Tab", {Kind::Extended, 15}},
        {"C-Left", {Kind::Extended, 115}},
        {"C-Right", {Kind::Extended, 116}},
        {"C-End", {Kind::Extended, 117}},
        {"C-PgUp", {Kind::Extended, 132}},
        {"C-PgDn", {Kind::Extended, 118}},
        {"Break", {Kind::Break, 0}},
        {"Dump", {Kind::Dump, 0}},
    };
    static const char* const kFunctionKeys[] = {"F1", "F2", "F3", "F4", "F5",
                                                "F6", "F7", "F8", "F9", "F10"};
    // F1 is scan code 59 and the rest follow in order, up to F10 at 68.
    for (int i = 0; i < 10; ++i) {
      table.emplace(kFunctionKeys[i], ScriptEvent{Kind::Extended, static_cast<uint8_t>(59 + i)});
    }
    static const std::string kControlNames[] = {
        "C-A", "C-B", "C-C", "C-D", "C-E", "C-F", "C-G", "C-H", "C-I", "C-J", "C-K", "C-L", "C-M",
        "C-N", "C-O", "C-P", "C-Q", "C-R", "C-S", "C-T", "C-U", "C-V", "C-W", "C-X", "C-Y", "C-Z"};
    // The control codes run from C-A, 1, to C-Z, 26, so C-M gives the same event as Enter, 13, and
    // C-I the same as Tab, 9.
    for (int i = 0; i < 26; ++i) {
      table.emplace(kControlNames[i], ScriptEvent{Kind::Key, static_cast<uint8_t>(i + 1)});
    }
    return table;
  }();
  return names;
}

// "<Char N>" and "<Scan N>" with N from 0 to 255.
bool NumberedName(std::string_view name, ScriptEvent& event) {
  Kind kind;
  if (name.starts_with("Char ")) {
    kind = Kind::Key;
  } else if (name.starts_with("Scan ")) {
    kind = Kind::Extended;
  } else {
    return false;
  }
  // Both prefixes are 5 characters long, space included.
  std::string_view digits = name.substr(5);
  unsigned value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The number must fill the rest of the name: "Char 65x" stops at the x, "Char -1" finds no
  // digits, and "Char 256" does not fit a byte. On refusal event is left as it was.
  if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty() || value > 255) {
    return false;
  }
  event = ScriptEvent{kind, static_cast<uint8_t>(value)};
  return true;
}

// Decodes one UTF-8 character at text[at]; returns its length, or 0 when it is malformed.
std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& ch) {
  auto byte = static_cast<unsigned char>(text[at]);
  std::size_t length = byte < 0x80           ? 1
                       : (byte >> 5) == 0x6  ? 2
                       : (byte >> 4) == 0xE  ? 3
                       : (byte >> 3) == 0x1E ? 4
                                             : 0;
  if (length == 0 || at + length > text.size()) return 0;
  // The length's marker bits are masked off the first byte: for the bytes C3 A9, C3h & 1Fh leaves
  // 3, and 3 << 6 | 29h gives U+00E9.
  ch = length == 1 ? byte : byte & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    ch = (ch << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8 either: an overlong
  // "<" or letter must not slip past the checks as a different key.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // C0 BC, for instance, would decode to 3Ch, the "<", but a two-byte form must hold at least 80h.
  if (ch < kSmallest[length] || (ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF) return 0;
  return length;
}

std::string CodePointName(char32_t ch) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(ch));
  return buffer;
}

}  // namespace

bool ParseKeyScript(std::string_view text, KeyScript& script, std::string& error,
                    const fenro::CodePage& page) {
  script.events.clear();
  int line = 1;
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(line) + ": " + what;
    return false;
  };
  for (std::size_t at = 0; at < text.size();) {
    char c = text[at];
    if (c == '\n') {
      ++line;
      ++at;
      continue;
    }
    if (c == '\r') {
      ++at;
      continue;
    }
    if (c == '<') {
      // A line end is looked for only inside the name: searching the rest of the line at every
      // name would make a long line of names cost its length squared.
      const std::size_t close = text.find('>', at);
      const std::size_t nameEnd = close == std::string_view::npos ? text.size() : close;
      const std::size_t newline = text.substr(0, nameEnd).find('\n', at);
      if (close == std::string_view::npos || newline != std::string_view::npos) {
        const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
        return fail("unterminated key name " + fenro::QuoteInput(text.substr(at, end - at)));
      }
      std::string_view name = text.substr(at + 1, close - at - 1);
      ScriptEvent event{Kind::Key, 0};
      auto known = Names().find(name);
      if (known != Names().end()) {
        event = known->second;
      } else if (!NumberedName(name, event)) {
        return fail("unknown key name <" + fenro::QuoteInput(name) + ">");
      }
      script.events.push_back(event);
      at = close + 1;
      continue;
    }
    char32_t ch = 0;
    std::size_t length = DecodeUtf8(text, at, ch);
    if (length == 0) return fail("malformed UTF-8 text");
    // A character is a key when it is a code of the page from 20h on; 7Fh is Backspace's code.
    std::optional<uint8_t> code = TypedCode(page, ch);
    bool isKey = code && *code != 0x7F;
    if (!isKey) {
      const fenro::CodePage& shown = ScreenPage(page);
      std::string pageName = shown.name == "CP437" ? "code page 437" : shown.name;
      // Under "none" the screen is in code page 437, but the page asked for is named as well.
      if (!page.unicode) pageName += ", the screen's under --codepage none";
      return fail("character " + CodePointName(ch) + " is not a key of " + pageName);
    }
    script.events.push_back(ScriptEvent{Kind::Key, *code});
    at += length;
  }
  return true;
}

bool LoadKeyScript(const std::string& path, KeyScript& script, std::string& error,
                   const fenro::CodePage& page) {
  // Read with stdio so that a read error shows: a folder opens, but reading it fails, and
  // must not pass as an empty script.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                       &std::fclose);
  std::string content;
  if (file) {
    char buffer[4096];
    std::size_t got;
    while (content.size() <= kLargestKeyScript &&
           (got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
      content.append(buffer, got);
  }
  if (!file || std::ferror(file.get())) {
    error = "cannot read the key script " + fenro::QuoteInput(path) + ": " + std::strerror(errno);
    return false;
  }
  if (content.size() > kLargestKeyScript) {
    error = "the key script " + fenro::QuoteInput(path) + " is larger than " +
            std::to_string(kLargestKeyScript >> 20) + " MiB, the most a key script may be";
    return false;
  }
  if (!ParseKeyScript(content, script, error, page)) {
    error = fenro::QuoteInput(path) + ": " + error;
    return false;
  }
  return true;
}

}  // namespace host
