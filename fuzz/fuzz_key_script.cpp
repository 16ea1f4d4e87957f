// The key script parser fed arbitrary text. A script either fails with a message that names its
// line, or parses into events that come back unchanged when written out again, once by number
// (<Char N>, <Scan N>) and once as typed text, so no text can turn into another key than it says.
// A message quotes the script: no control character, no flood of text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "font/utf8.h"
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

// Keys that have a typed form as themselves (printable ASCII, and code page 437 above 7Fh by its
// picture); the rest by number.
std::string AsTyped(const KeyScript& script) {
  std::string text;
  for (const ScriptEvent& event : script.events) {
    if (event.kind == ScriptEvent::Kind::Key && event.value == '<') {
      text += "<lt>";
    } else if (event.kind == ScriptEvent::Kind::Key && event.value >= 0x20 && event.value != 0x7F) {
      fenro::AppendUtf8(text, host::ScreenCharacter(fenro::Cp437Page(), event.value));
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
    for (char ch : error) {
      const auto byte = static_cast<unsigned char>(ch);
      FUZZ_CHECK(byte >= 0x20 && byte != 0x7F, "a parse error holds a control character");
    }
    FUZZ_CHECK(error.size() <= 1000, "a parse error too long");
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
