#include "host/terminal/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace host {
namespace {

termios gSavedIn;
termios gSavedOut;
termios gRawIn;

// Everything a crash handler needs, prepared before any signal can arrive.
struct CrashState {
  int inFd = -1;
  int outFd = -1;
  bool haveIn = false;
  bool haveOut = false;
  int terminalFd = -1;
  std::array<char, 256> reset{};
  volatile sig_atomic_t resetLength = 0;
};
CrashState gCrash;

volatile sig_atomic_t gEndSignal = 0;
volatile sig_atomic_t gFatalSignal = 0;
volatile sig_atomic_t gStop = 0;
volatile sig_atomic_t gContinue = 0;
volatile sig_atomic_t gResize = 0;
volatile sig_atomic_t gWriting = 0;  // depth of WritingScope
bool gInstalled = false;
// The wait loop's wake-up pipe: read end, write end. Made once, kept for the process's life.
int gWake[2] = {-1, -1};
// The descriptor the loop blocks in reading, its file status flags, and whether a handler has
// made it non-blocking since the loop last rearmed it.
volatile sig_atomic_t gReadFd = -1;
volatile sig_atomic_t gReadFlags = 0;
volatile sig_atomic_t gReadsInterrupted = 0;

constexpr std::array kEndSignals = {SIGINT, SIGTERM, SIGHUP};
// Signals whose default action ends the process and that come from outside, not from what the
// process just did: the loop restores the terminal, then the process dies of the signal. The
// real-time signals (which also end a process by default) are added at run time.
constexpr std::array kFatalSignals = {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                                      SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};
// Signals that may come from the instruction or call that raised them: they cannot wait for the
// loop, so their handler restores the terminal itself.
constexpr std::array kCrashSignals = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE,  SIGILL,
                                      SIGQUIT, SIGTRAP, SIGSYS, SIGXCPU, SIGXFSZ};
constexpr std::array kFlagSignals = {SIGTSTP, SIGCONT, SIGWINCH};
constexpr int kMaxSignal = 65;  // above SIGRTMAX
struct sigaction gPrevious[kMaxSignal];

void Wake() {
  if (gReadFd >= 0) {
    gReadsInterrupted = 1;  // first, so a rearm running now (interrupted) is done again
    fcntl(gReadFd, F_SETFL, gReadFlags | O_NONBLOCK);
  }
  if (gWake[1] < 0) return;
  const char byte = 0;
  ssize_t ignored = write(gWake[1], &byte, 1);  // a full pipe is awake already
  (void)ignored;
}

// The terminal back as it was, from a handler: the reset sequence (without waiting for a terminal
// that may take nothing), then the saved modes.
void RestoreFromHandler() {
  const auto length = static_cast<size_t>(gCrash.resetLength);
  if (gCrash.terminalFd >= 0 && length > 0) {
    const int flags = fcntl(gCrash.terminalFd, F_GETFL);
    if (flags >= 0) fcntl(gCrash.terminalFd, F_SETFL, flags | O_NONBLOCK);
    ssize_t ignored = write(gCrash.terminalFd, gCrash.reset.data(), length);
    (void)ignored;
    if (flags >= 0) fcntl(gCrash.terminalFd, F_SETFL, flags);
  }
  if (gCrash.haveOut) tcsetattr(gCrash.outFd, TCSANOW, &gSavedOut);
  if (gCrash.haveIn) tcsetattr(gCrash.inFd, TCSANOW, &gSavedIn);
}

// A write to the terminal is under way. It may wait for a terminal that takes nothing more, for
// ever: ncurses repeats a write that a signal interrupted, so the loop would not see the signal.
// Whether it waits cannot be told (a pseudo-terminal reports room it does not take), so the
// handler ends the process itself, as the loop would have a moment later.
// The signal's default action, at once: the handler given back, the signal let through and
// raised. Only calls a signal handler may make.
void RaiseByDefault(int signo) {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signo, &byDefault, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signo);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signo);
}

bool Writing() {
  return gWriting != 0;
}

void OnEndSignal(int signo) {
  const int savedErrno = errno;  // ncurses looks at errno after the write this interrupted
  gEndSignal = signo;
  if (Writing()) {
    RestoreFromHandler();
    _exit(128 + signo);
  }
  Wake();
  errno = savedErrno;
}

void OnFatalSignal(int signo) {
  const int savedErrno = errno;
  gFatalSignal = signo;
  if (Writing()) {
    RestoreFromHandler();
    RaiseByDefault(signo);
  }
  Wake();
  errno = savedErrno;
}

// Every signal that goes to OnFatalSignal.
template <typename Each>
void ForEachFatalSignal(Each each) {
  for (int signo : kFatalSignals) each(signo);
  for (int signo = SIGRTMIN; signo <= SIGRTMAX; ++signo) each(signo);
}

void OnFlagSignal(int signo) {
  const int savedErrno = errno;
  if (signo == SIGTSTP) gStop = 1;
  if (signo == SIGCONT) gContinue = 1;
  if (signo == SIGWINCH) gResize = 1;
  Wake();
  errno = savedErrno;
}

void OnCrashSignal(int signo) {
  // SA_RESETHAND has put the default action back; restore the terminal, then die of the signal.
  RestoreFromHandler();
  raise(signo);
}

void Handle(int signo, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;  // no SA_RESTART: a blocked read or poll returns, so the loop looks
  sigaction(signo, &action, &gPrevious[signo]);
}

}  // namespace

void TerminalModes::Save(int inFd, int outFd) {
  inFd_ = inFd;
  outFd_ = outFd;
  haveIn_ = inFd >= 0 && isatty(inFd) && tcgetattr(inFd, &gSavedIn) == 0;
  haveOut_ = outFd >= 0 && isatty(outFd) && tcgetattr(outFd, &gSavedOut) == 0;
  if (haveIn_) {
    gRawIn = gSavedIn;
    gRawIn.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                             ICRNL | IXON | IXOFF);
    gRawIn.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    gRawIn.c_cflag |= CS8;
    gRawIn.c_cc[VMIN] = 1;
    gRawIn.c_cc[VTIME] = 0;
  }
}

void TerminalModes::EnterRaw() const {
  if (haveIn_) tcsetattr(inFd_, TCSADRAIN, &gRawIn);
  if (haveOut_) {
    // Read back: when input and output are the same terminal this already holds the raw input.
    termios out{};
    if (tcgetattr(outFd_, &out) == 0) {
      out.c_oflag &= ~static_cast<tcflag_t>(ONLCR | OCRNL);
      tcsetattr(outFd_, TCSADRAIN, &out);
    }
  }
}

void TerminalModes::RestoreSaved() const {
  if (haveOut_) tcsetattr(outFd_, TCSADRAIN, &gSavedOut);
  if (haveIn_) tcsetattr(inFd_, TCSADRAIN, &gSavedIn);
}

void TerminalSignals::Install(const TerminalModes& modes, int terminalFd) {
  if (gInstalled) Uninstall();
  gCrash.inFd = modes.inFd_;
  gCrash.outFd = modes.outFd_;
  gCrash.haveIn = modes.haveIn_;
  gCrash.haveOut = modes.haveOut_;
  gCrash.terminalFd = terminalFd;
  gCrash.resetLength = 0;
  gEndSignal = 0;
  gStop = 0;
  gContinue = 0;
  gResize = 0;
  gFatalSignal = 0;
  gWriting = 0;
  if (gWake[0] < 0 && pipe2(gWake, O_CLOEXEC | O_NONBLOCK) != 0) gWake[0] = gWake[1] = -1;
  DrainWake();
  for (int signo : kEndSignals) Handle(signo, OnEndSignal, 0);
  ForEachFatalSignal([](int signo) { Handle(signo, OnFatalSignal, 0); });
  for (int signo : kFlagSignals) Handle(signo, OnFlagSignal, 0);
  for (int signo : kCrashSignals) Handle(signo, OnCrashSignal, SA_RESETHAND | SA_NODEFER);
  // A write to a pipe nobody reads fails with EPIPE instead of ending the process unrestored.
  Handle(SIGPIPE, SIG_IGN, 0);
  gInstalled = true;
}

void TerminalSignals::SetCrashResetSequence(std::string_view bytes) {
  gCrash.resetLength = 0;
  const size_t length = std::min(bytes.size(), gCrash.reset.size());
  std::memcpy(gCrash.reset.data(), bytes.data(), length);
  gCrash.resetLength = static_cast<sig_atomic_t>(length);
}

void TerminalSignals::Uninstall() {
  if (!gInstalled) return;
  for (int signo : kEndSignals) sigaction(signo, &gPrevious[signo], nullptr);
  ForEachFatalSignal([](int signo) { sigaction(signo, &gPrevious[signo], nullptr); });
  sigaction(SIGPIPE, &gPrevious[SIGPIPE], nullptr);
  for (int signo : kFlagSignals) sigaction(signo, &gPrevious[signo], nullptr);
  for (int signo : kCrashSignals) sigaction(signo, &gPrevious[signo], nullptr);
  gCrash.resetLength = 0;
  gReadFd = -1;
  gInstalled = false;
}

int TerminalSignals::TakeEndSignal() {
  const int signo = gEndSignal;
  gEndSignal = 0;
  return signo;
}

int TerminalSignals::TakeFatalSignal() {
  const int signo = gFatalSignal;
  gFatalSignal = 0;
  return signo;
}

void TerminalSignals::DieOf(int signo) {
  Uninstall();
  RaiseByDefault(signo);
  _exit(128 + signo);  // not reached: the default action of every such signal ends the process
}

bool TerminalSignals::TakeStop() {
  const bool stop = gStop != 0;
  gStop = 0;
  return stop;
}

bool TerminalSignals::TakeContinue() {
  const bool cont = gContinue != 0;
  gContinue = 0;
  return cont;
}

bool TerminalSignals::TakeResize() {
  const bool resize = gResize != 0;
  gResize = 0;
  return resize;
}

int TerminalSignals::WakeFd() {
  return gWake[0];
}

void TerminalSignals::DrainWake() {
  if (gWake[0] < 0) return;
  char buffer[64];
  while (read(gWake[0], buffer, sizeof buffer) > 0) {
  }
}

void TerminalSignals::InterruptReadsOf(int fd) {
  gReadFd = -1;
  gReadsInterrupted = 0;
  const int flags = fd >= 0 ? fcntl(fd, F_GETFL) : -1;
  if (flags < 0) return;
  gReadFlags = flags & ~O_NONBLOCK;
  fcntl(fd, F_SETFL, gReadFlags);
  gReadFd = fd;
}

void TerminalSignals::RearmReads() {
  if (gReadFd < 0 || gReadsInterrupted == 0) return;
  gReadsInterrupted = 0;
  fcntl(gReadFd, F_SETFL, gReadFlags);
}

TerminalSignals::WritingScope::WritingScope() : outer_(gWriting) {
  gWriting = outer_ + 1;
}

TerminalSignals::WritingScope::~WritingScope() {
  gWriting = outer_;
}

void TerminalSignals::StopProcess() {
  struct sigaction ours {};
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(SIGTSTP, &byDefault, &ours);
  sigset_t tstp, previous;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, &previous);
  raise(SIGTSTP);  // stops here until SIGCONT
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
}

}  // namespace host
