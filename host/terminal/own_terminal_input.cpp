#include "host/terminal/own_terminal_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace host {

bool SameTerminal(int a, int b) {
  struct stat first {};
  struct stat second {};
  return a >= 0 && b >= 0 && isatty(a) && isatty(b) && fstat(a, &first) == 0 &&
         fstat(b, &second) == 0 && first.st_rdev == second.st_rdev;
}

OwnTerminalInput::OwnTerminalInput(int fd) {
  if (fd < 0 || !isatty(fd)) return;
  // Opening the descriptor's /proc entry opens its device anew: a new open file of the same
  // terminal, whatever name the terminal has in /dev (or none).
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const int own = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (own < 0) return;
  if (!SameTerminal(own, fd)) {
    close(own);
    return;
  }
  fd_ = own;
}

OwnTerminalInput::~OwnTerminalInput() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace host
