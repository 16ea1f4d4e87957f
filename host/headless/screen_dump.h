// The dump of what the display shows, in the fixed text form outside tools read: a header line,
// the speaker's tones since the previous dump, then the text screen's characters and attributes
// or the graphics picture.
#pragma once

#include <string>

#include "font/code_page.h"

namespace pc {
class Machine;
}

namespace host {

// The dump of the display as it is now, the text through the code page. Takes the tones the
// speaker finished since the last call.
std::string DumpDisplay(pc::Machine& machine, const fenro::CodePage& page = fenro::Cp437Page());

}  // namespace host
