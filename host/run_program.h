// The program's run on a machine that a front-end presents: the same for every front-end.
#pragma once

namespace pc {
class FrontEnd;
class Machine;
}  // namespace pc

namespace host {

// Runs the program to its end on the machine, shown by front; returns its exit code.
int RunProgram(pc::Machine& machine, pc::FrontEnd& front);

}  // namespace host
