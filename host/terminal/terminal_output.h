// The path from ncurses to the terminal. ncurses writes with write(2) on the descriptor of the
// FILE it is given, so a FILE wrapper cannot see its output; instead ncurses writes into a pipe
// and a relay thread copies every byte to the terminal, counting them. Direct output (graphics
// later) goes into the same pipe, so it stays in order with what ncurses wrote before it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace host {

class TerminalOutput {
 public:
  // Relays to terminalFd (not owned). Returns nullptr and sets error when the pipe or thread
  // cannot be made.
  static std::unique_ptr<TerminalOutput> Start(int terminalFd, std::string& error);
  ~TerminalOutput();  // relays what is left, then stops the thread
  TerminalOutput(const TerminalOutput&) = delete;
  TerminalOutput& operator=(const TerminalOutput&) = delete;

  // The FILE to give newterm as its output.
  FILE* CursesFile() const { return cursesFile_; }
  int TerminalFd() const { return terminalFd_; }
  // Queues bytes after everything ncurses has written so far.
  void Write(std::string_view bytes);
  // Returns once every byte written into the pipe so far has reached the terminal.
  void Flush();
  // Bytes that reached the terminal; call Flush first for an exact figure.
  uint64_t BytesRelayed() const { return relayed_.load(); }
  // A write to the terminal failed (it hung up, or is a pipe nobody reads): nothing more reaches
  // it.
  bool Failed() const { return failed_.load(); }

 private:
  TerminalOutput(int terminalFd, int readFd, FILE* cursesFile);
  void Relay();
  bool PipeEmpty() const;

  int terminalFd_;
  int readFd_;
  FILE* cursesFile_;  // owns the pipe's write end
  std::atomic<uint64_t> relayed_{0};
  std::atomic<bool> failed_{false};
  std::mutex mutex_;
  std::condition_variable idle_;
  bool busy_ = false;  // the relay has taken bytes from the pipe and not yet written them all
  std::thread thread_;
};

}  // namespace host
