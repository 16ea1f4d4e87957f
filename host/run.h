// The fenro command: host options, then the program on an emulated PC shown by the terminal or
// the headless front-end.
#pragma once

namespace host {

// Returns the process exit status.
int RunFenro(int argc, const char* const* argv);

}  // namespace host
