// Every piece of the program's state back to its value before start-up, so a run (or a test)
// starts on a fresh program.
#pragma once

namespace fenro {

void ResetProgramState();

}  // namespace fenro
