#include "host/terminal/terminal_output.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "host/terminal/terminal_signals.h"

namespace host {

TerminalOutput::TerminalOutput(int terminalFd, int inputFd) : terminalFd_(terminalFd) {
  struct stat output {};
  struct stat input {};
  hangUpEndsInput_ = inputFd >= 0 && isatty(terminalFd) && isatty(inputFd) &&
                     fstat(terminalFd, &output) == 0 && fstat(inputFd, &input) == 0 &&
                     output.st_rdev == input.st_rdev;
}

void TerminalOutput::Write(std::string_view bytes) {
  if (failed_) return;
  const TerminalSignals::WritingScope writing;
  const char* data = bytes.data();
  std::size_t size = bytes.size();
  while (size > 0) {
    const ssize_t n = write(terminalFd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        // Someone made the terminal non-blocking: wait until it takes more.
        pollfd p{terminalFd_, POLLOUT, 0};
        poll(&p, 1, -1);
        continue;
      }
      failed_ = true;
      return;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

bool TerminalOutput::Failed() const {
  if (failed_) return true;
  if (hangUpEndsInput_) return false;
  pollfd p{terminalFd_, POLLOUT, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
}

}  // namespace host
