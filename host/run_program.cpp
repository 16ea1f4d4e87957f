/*
 * Runs the program once on a machine with its front-end attached, turning a ProgramExit exception
 * into the exit code; a normal return gives 0.
 */
#include "host/run_program.h"

#include "app/program_state.h"
#include "app/startup.h"
#include "pc/front_end.h"
#include "pc/machine.h"
#include "screen/console.h"

namespace host {

int RunProgram(pc::Machine& machine, pc::FrontEnd& front) {
  machine.SetFrontEnd(&front);
  fenro::UseMachine(&machine);
  fenro::ResetProgramState();
  int status = 0;
  try {
    fenro::MainSequence();
  } catch (const pc::ProgramExit& exit) {
    status = exit.code;
  }
  // Reached after either ending, with the front-end still attached.
  front.Finish(machine);
  machine.SetFrontEnd(nullptr);
  return status;
}

}  // namespace host
