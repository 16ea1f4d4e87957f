// The dump of what the display shows, in the fixed text form outside tools read: a header line,
// the speaker's tones since the previous dump, then the text screen's characters and attributes
// or the graphics picture.
#pragma once

#include <string>

namespace pc {
class Machine;
}

namespace host {

// The dump of the display as it is now. Takes the tones the speaker finished since the last call.
std::string DumpDisplay(pc::Machine& machine);
// Appends code to text in UTF-8.
void AppendUtf8(std::string& text, char32_t code);

}  // namespace host
