// A terminal front-end over pipes, for tests: bytes typed into its input pipe come out of the
// machine's keyboard, and what it sends to the terminal is captured in a file.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "host/libraries/curses.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/terminal/key_decoder.h"
#include "host/terminal/terminal_front_end.h"
#include "pc/machine.h"

namespace host {

struct TerminalSetup {
  const char* term = "xterm-256color";
  int columns = 80;
  int rows = 25;
  pc::Adapter adapter = pc::Adapter::Colour;
  bool noColor = false;
  TerminalOptions options;
  // When set, the input is a pseudo-terminal whose window size says these pixels (TIOCGWINSZ).
  int pixelWidth = 0, pixelHeight = 0;
};

class TerminalUnderTest {
 public:
  explicit TerminalUnderTest(const TerminalSetup& setup) {
    std::setlocale(LC_ALL, "C.UTF-8");
    setenv("TERM", setup.term, 1);
    // With no terminal to ask, ncurses takes the size from these.
    setenv("COLUMNS", std::to_string(setup.columns).c_str(), 1);
    setenv("LINES", std::to_string(setup.rows).c_str(), 1);
    if (setup.noColor) {
      setenv("NO_COLOR", "1", 1);
    } else {
      unsetenv("NO_COLOR");
    }
    int fds[2];
    if (setup.pixelWidth > 0) {
      // Typed into the master side, read from the terminal side as from a real terminal.
      fds[1] = posix_openpt(O_RDWR | O_NOCTTY);
      if (fds[1] < 0 || grantpt(fds[1]) != 0 || unlockpt(fds[1]) != 0) std::abort();
      fds[0] = open(ptsname(fds[1]), O_RDWR | O_NOCTTY);
      winsize size{static_cast<unsigned short>(setup.rows),
                   static_cast<unsigned short>(setup.columns),
                   static_cast<unsigned short>(setup.pixelWidth),
                   static_cast<unsigned short>(setup.pixelHeight)};
      if (fds[0] < 0 || ioctl(fds[0], TIOCSWINSZ, &size) != 0) std::abort();
    } else if (pipe(fds) != 0) {
      std::abort();
    }
    in_ = fdopen(fds[0], "r");
    typeFd_ = fds[1];
    out_ = std::tmpfile();
    std::string error;
    front_ = TerminalFrontEnd::Open(in_, out_, setup.options, error);
    EXPECT_TRUE(front_) << error;
    machine_ = std::make_unique<pc::Machine>(pc::Machine::Options{setup.adapter, {}, {}});
    machine_->SetFrontEnd(front_.get());
  }
  ~TerminalUnderTest() {
    machine_->SetFrontEnd(nullptr);
    front_.reset();
    if (typeFd_ >= 0) close(typeFd_);
    std::fclose(in_);
    std::fclose(out_);
    unsetenv("COLUMNS");
    unsetenv("LINES");
    unsetenv("NO_COLOR");
  }

  pc::Machine& machine() { return *machine_; }
  TerminalFrontEnd& front() { return *front_; }

  void Type(const std::string& bytes) {
    ASSERT_EQ(write(typeFd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Everything typed so far has been read from the input.
  bool TypedAllRead() const {
    int pending = 0;
    return ioctl(typeFd_, FIONREAD, &pending) == 0 && pending == 0;
  }
  // Nothing more will be typed: the input ends, as when the terminal went away.
  void EndInput() {
    close(typeFd_);
    typeFd_ = -1;
  }
  // Everything that reached the terminal so far (safe to call from another thread).
  std::string SentSoFar() const {
    std::string bytes(1 << 16, '\0');
    const ssize_t n = pread(fileno(out_), bytes.data(), bytes.size(), 0);
    bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return bytes;
  }
  // What reached the terminal since the last call.
  std::string NewOutput() {
    struct stat file {};
    EXPECT_EQ(fstat(fileno(out_), &file), 0);
    const auto total = static_cast<uint64_t>(file.st_size);
    std::string bytes(total - read_, '\0');
    EXPECT_EQ(pread(fileno(out_), bytes.data(), bytes.size(), static_cast<off_t>(read_)),
              static_cast<ssize_t>(bytes.size()));
    read_ = total;
    return bytes;
  }
  void PutCell(int column, int row, uint8_t code, uint8_t attribute) {
    const uint16_t segment = machine_->TextSegment();
    const auto offset = static_cast<uint16_t>((row * 80 + column) * 2);
    machine_->Poke(segment, offset, code);
    machine_->Poke(segment, static_cast<uint16_t>(offset + 1), attribute);
  }
  // The character ncurses holds for a terminal cell after a present.
  static wchar_t ShownAt(int row, int column) {
    cchar_t cell;
    if (mvin_wch(row, column, &cell) == ERR) return L'?';
    wchar_t text[CCHARW_MAX + 1] = {};
    attr_t attrs;
    short pair;
    getcchar(&cell, text, &attrs, &pair, nullptr);
    return text[0];
  }

 private:
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  int typeFd_ = -1;
  uint64_t read_ = 0;
  std::unique_ptr<TerminalFrontEnd> front_;
  std::unique_ptr<pc::Machine> machine_;
};

// A key decoder of the test's own reading an input of its own, so that each piece typed has been
// read before the next is typed.
class DecoderOnItsOwnInput : public ::testing::Test {
 protected:
  DecoderOnItsOwnInput() : terminal_(TerminalSetup{}) {
    if (pipe(input_) != 0) std::abort();
    decoder_.Setup();
  }
  ~DecoderOnItsOwnInput() override {
    close(input_[0]);
    close(input_[1]);
  }

  // Types bytes and reads everything that has arrived.
  void Arrive(const std::string& bytes) {
    ASSERT_EQ(write(input_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    pollfd p{input_[0], POLLIN, 0};
    while (poll(&p, 1, 0) > 0) ASSERT_TRUE(decoder_.ReadFrom(input_[0], terminal_.machine()));
  }
  std::vector<int> Queued() {
    std::vector<int> reads;
    while (terminal_.machine().KeyWaiting()) reads.push_back(terminal_.machine().ReadKey());
    return reads;
  }

  TerminalUnderTest terminal_;
  int input_[2] = {-1, -1};
  KeyDecoder decoder_;
};

}  // namespace host
