// The bytes the front-end sends to the terminal itself: pictures, queries and the modes ncurses has
// no call for. ncurses writes its own output with write(2) on the same descriptor, from the same
// thread, and empties its buffer at the end of every call that sends anything (doupdate, curs_set,
// beep, endwin); bytes written here after such a call therefore follow ncurses' output in order.
#pragma once

#include <string_view>

namespace host {

class TerminalOutput {
 public:
  // inputFd: the descriptor the keys come from, or -1.
  TerminalOutput(int terminalFd, int inputFd);

  int TerminalFd() const { return terminalFd_; }
  // Writes all of bytes, waiting while the terminal takes them slowly.
  void Write(std::string_view bytes);
  // The terminal cannot be written to any more: a write failed, or the descriptor reports an
  // error or a hang-up (a pipe nobody reads, a terminal that went away).
  bool Failed() const;

 private:
  int terminalFd_;
  // The output is the terminal the keys come from: its hang-up ends the input too, which the
  // loop sees at its next read, so the descriptor need not be asked after every answer.
  bool hangUpEndsInput_ = false;
  bool failed_ = false;
};

}  // namespace host
