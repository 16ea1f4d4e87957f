#include "host/terminal/own_terminal_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace host {

OwnTerminalInput::OwnTerminalInput(int fd) {
  struct stat inherited {};
  if (fd < 0 || !isatty(fd) || fstat(fd, &inherited) != 0) return;
  // Opening the descriptor's /proc entry opens its device anew: a new open file of the same
  // terminal, whatever name the terminal has in /dev (or none).
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const int own = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (own < 0) return;
  struct stat reopened {};
  if (fstat(own, &reopened) != 0 || !S_ISCHR(reopened.st_mode) ||
      reopened.st_rdev != inherited.st_rdev) {
    close(own);
    return;
  }
  fd_ = own;
}

OwnTerminalInput::~OwnTerminalInput() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace host
