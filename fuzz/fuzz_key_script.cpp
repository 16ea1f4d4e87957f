// The key script parser fed arbitrary text. A script either fails with a message that names its
// line, or parses into events that come back unchanged when written out again, once by number
// (<Char N>, <Scan N>) and once as typed text, so no text can turn into another key than it says.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "host/codepage/screen_characters.h"
#include "host/headless/key_script.h"

namespace {

using host::KeyScript;
using host::ScriptEvent;

std::string ByNumber(const KeyScript& script) {
  std::string text;
  for (const ScriptEvent& event : script.events) {
    switch (event.kind) {
      case ScriptEvent::Kind::Key:
        text += "<Char " + std::to_string(event.value) + ">";
        break;
      case ScriptEvent::Kind::Extended:
        text += "<Scan " + std::to_string(event.value) + ">\n";
        break;
      case ScriptEvent::Kind::Break:
        text += "<Break>";
        break;
      case ScriptEvent::Kind::Dump:
        text += "<Dump>\r\n";
        break;
    }
  }
  return text;
}

void AppendUtf8(std::string& text, char32_t ch) {
  if (ch < 0x80) {
    text.push_back(static_cast<char>(ch));
  } else if (ch < 0x800) {
    text.push_back(static_cast<char>(0xC0 | (ch >> 6)));
    text.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else {
    text.push_back(static_cast<char>(0xE0 | (ch >> 12)));
    text.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  }
}

// Keys that have a typed form as themselves (printable ASCII, and code page 437 above 7Fh by its
// picture); the rest by number.
std::string AsTyped(const KeyScript& script) {
  std::string text;
  for (const ScriptEvent& event : script.events) {
    if (event.kind == ScriptEvent::Kind::Key && event.value == '<') {
      text += "<lt>";
    } else if (event.kind == ScriptEvent::Kind::Key && event.value >= 0x20 && event.value != 0x7F) {
      AppendUtf8(text, host::ScreenCharacter(fenro::Cp437Page(), event.value));
    } else {
      KeyScript one;
      one.events.push_back(event);
      text += ByNumber(one);
    }
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  KeyScript script;
  std::string error;
  if (!host::ParseKeyScript(text, script, error)) {
    FUZZ_CHECK(error.starts_with("line "), "a parse error that does not name its line");
    return 0;
  }
  for (const std::string& again : {ByNumber(script), AsTyped(script)}) {
    KeyScript reparsed;
    std::string againError;
    FUZZ_CHECK(host::ParseKeyScript(again, reparsed, againError), "a written-out script fails");
    FUZZ_CHECK(reparsed.events == script.events, "a written-out script gives other events");
  }
  return 0;
}
