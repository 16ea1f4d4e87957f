// The terminal's modes and the signals that must not leave it in raw mode. Handlers only record
// what happened and wake the front-end's wait loop (a byte into a pipe the loop waits on), which
// acts on it. A crash signal cannot wait for the loop, so its handler puts back the saved terminal
// modes and writes a short, prepared reset sequence (only async-signal-safe calls), then lets the
// signal's default action happen. Nor can a signal that ends the process wait while a write to the
// terminal is under way (the write may wait for ever for a terminal that stopped reading): it ends
// the process the same way.
#pragma once

#include <string_view>

namespace host {

// The saved and the raw modes of the terminal's input and output descriptors. Descriptors that
// are no terminals (pipes in tests) are left alone.
class TerminalModes {
 public:
  void Save(int inFd, int outFd);
  // Input: raw, no echo, no CR to NL, no flow control, no signal keys. Output: no NL to CR NL,
  // as ncurses expects after nonl().
  void EnterRaw() const;
  void RestoreSaved() const;

 private:
  friend class TerminalSignals;
  int inFd_ = -1;
  int outFd_ = -1;
  bool haveIn_ = false;
  bool haveOut_ = false;
};

// What the signals that came ask for. SIGINT, SIGTERM and SIGHUP end the run (status 128 + the
// signal); every other signal whose default action ends the process makes it die of that signal
// once the terminal is restored; SIGPIPE is ignored.
class TerminalSignals {
 public:
  // Installs the handlers (keeping the previous ones) for one terminal at a time.
  static void Install(const TerminalModes& modes, int terminalFd);
  // The bytes a crash handler writes to the terminal (exit the alternate screen, show the
  // cursor, reset attributes); kept to a fixed buffer.
  static void SetCrashResetSequence(std::string_view bytes);
  static void Uninstall();

  static int TakeEndSignal();    // SIGINT, SIGTERM or SIGHUP, else 0
  static int TakeFatalSignal();  // a signal to die of (SIGUSR1, SIGALRM, ...), else 0
  // Puts the handlers back and dies of the signal, as its default action says.
  [[noreturn]] static void DieOf(int signo);
  static bool TakeStop();      // SIGTSTP from outside (the terminal's own Ctrl-Z is a key)
  static bool TakeContinue();  // SIGCONT
  static bool TakeResize();    // SIGWINCH
  // Stops the process as SIGTSTP would, with the handler out of the way; returns on SIGCONT.
  static void StopProcess();

  // Readable after a handled signal: a wait loop that polls (for a time limit) watches it beside
  // the terminal's input.
  static int WakeFd();
  // Empties WakeFd once the loop is awake (the flags above say what came).
  static void DrainWake();

  // A loop that blocks in read(2) on `fd` (a descriptor no other process shares; -1 for none):
  // every handled signal makes the descriptor non-blocking, so a read that begins after the
  // signal, even just after the loop looked at the flags, returns at once; one under way returns
  // with EINTR. The loop calls RearmReads before it looks at the flags.
  static void InterruptReadsOf(int fd);
  // Makes reads of that descriptor block again after a signal.
  static void RearmReads();

  // Held while the front-end writes to the terminal (ncurses or its own bytes). A signal that ends
  // the process, coming meanwhile, ends it from the handler: a write that waits for a terminal
  // that stopped reading would otherwise keep the loop from ever seeing the signal.
  class WritingScope {
   public:
    WritingScope();
    ~WritingScope();
    WritingScope(const WritingScope&) = delete;
    WritingScope& operator=(const WritingScope&) = delete;

   private:
    int outer_;
  };
};

}  // namespace host
