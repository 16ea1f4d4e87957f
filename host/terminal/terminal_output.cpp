#include "host/terminal/terminal_output.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace host {
namespace {

// Large enough that a full redraw never waits for the relay.
constexpr int kPipeSize = 1 << 20;

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, 100);
        continue;
      }
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::unique_ptr<TerminalOutput> TerminalOutput::Start(int terminalFd, std::string& error) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error = std::string("cannot create the terminal output pipe: ") + std::strerror(errno);
    return nullptr;
  }
  fcntl(fds[1], F_SETPIPE_SZ, kPipeSize);  // a smaller pipe still works, only with more waits
  FILE* file = fdopen(fds[1], "w");
  if (file == nullptr) {
    error = std::string("cannot open the terminal output pipe: ") + std::strerror(errno);
    close(fds[0]);
    close(fds[1]);
    return nullptr;
  }
  setvbuf(file, nullptr, _IONBF, 0);
  std::unique_ptr<TerminalOutput> output(new TerminalOutput(terminalFd, fds[0], file));
  // The relay must not take the process's signals: the main loop handles them.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  try {
    output->thread_ = std::thread(&TerminalOutput::Relay, output.get());
  } catch (const std::exception& e) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    error = std::string("cannot start the terminal output: ") + e.what();
    return nullptr;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return output;
}

TerminalOutput::TerminalOutput(int terminalFd, int readFd, FILE* cursesFile)
    : terminalFd_(terminalFd), readFd_(readFd), cursesFile_(cursesFile) {}

TerminalOutput::~TerminalOutput() {
  if (cursesFile_ != nullptr) fclose(cursesFile_);  // end of file for the relay
  if (thread_.joinable()) thread_.join();
  close(readFd_);
}

void TerminalOutput::Write(std::string_view bytes) {
  WriteAll(fileno(cursesFile_), bytes.data(), bytes.size());
}

bool TerminalOutput::PipeEmpty() const {
  int pending = 0;
  return ioctl(readFd_, FIONREAD, &pending) != 0 || pending == 0;
}

void TerminalOutput::Flush() {
  std::unique_lock lock(mutex_);
  // busy_ is set before the relay reads, so an empty pipe with an idle relay means every byte
  // written so far has been passed on. The relay signals after each write; the timeout covers
  // bytes that arrived while it was still waiting in poll.
  while (busy_ || !PipeEmpty()) idle_.wait_for(lock, std::chrono::milliseconds(2));
}

void TerminalOutput::Relay() {
  char buffer[16384];
  bool terminalOk = true;
  for (;;) {
    pollfd p{readFd_, POLLIN, 0};
    if (poll(&p, 1, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    {
      std::lock_guard lock(mutex_);
      busy_ = true;
    }
    const ssize_t n = read(readFd_, buffer, sizeof buffer);
    if (n > 0 && terminalOk) {
      // A terminal that went away (hang-up) stops the copying but not the draining, so ncurses
      // never blocks on a full pipe.
      terminalOk = WriteAll(terminalFd_, buffer, static_cast<size_t>(n));
      if (terminalOk) relayed_ += static_cast<uint64_t>(n);
      if (!terminalOk) failed_ = true;
    }
    {
      std::lock_guard lock(mutex_);
      busy_ = false;
    }
    idle_.notify_all();
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) break;
  }
}

}  // namespace host
