// The terminal's input opened once more, as a descriptor no other process shares. The wait loop
// blocks in read(2) on it, as a program that reads its terminal does; a signal handler makes it
// non-blocking to cut such a read short. The file status flags belong to the open file, so on the
// inherited descriptor that change would reach the shell and every program sharing the terminal.
#pragma once

namespace host {

// Whether descriptors `a` and `b` are both open on the same terminal device.
bool SameTerminal(int a, int b);

class OwnTerminalInput {
 public:
  // Opens the terminal that `fd` reads; none (Fd() is -1) when it is no terminal or cannot be
  // opened again (no /proc, a device the user may not open).
  explicit OwnTerminalInput(int fd);
  ~OwnTerminalInput();
  OwnTerminalInput(const OwnTerminalInput&) = delete;
  OwnTerminalInput& operator=(const OwnTerminalInput&) = delete;

  int Fd() const { return fd_; }

 private:
  int fd_ = -1;
};

}  // namespace host
