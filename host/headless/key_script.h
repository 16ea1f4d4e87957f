// The key script of a headless run: UTF-8 text in which every character is one key (line ends
// are ignored) and names in angle brackets stand for the other keys, Ctrl-Break and dumps.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "font/code_page.h"

namespace host {

struct ScriptEvent {
  enum class Kind { Key, Extended, Break, Dump };
  Kind kind;
  uint8_t value = 0;  // the character code of a Key, the scan code of an Extended key
  bool operator==(const ScriptEvent&) const = default;
};

struct KeyScript {
  std::vector<ScriptEvent> events;
};

// Parses a script, its characters the keys of the code page's codes. On failure returns false
// and sets error to a message naming the line and the token, e.g. "line 3: unknown key name
// <Foo>".
bool ParseKeyScript(std::string_view text, KeyScript& script, std::string& error,
                    const fenro::CodePage& page = fenro::Cp437Page());
// Reads and parses the file; error names the file when it cannot be read.
bool LoadKeyScript(const std::string& path, KeyScript& script, std::string& error,
                   const fenro::CodePage& page = fenro::Cp437Page());

}  // namespace host
