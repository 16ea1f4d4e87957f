// The terminal front-end as the benchmarks run it: an 80 x 25 xterm-256color in a UTF-8 locale,
// its keys read from a pipe the benchmark writes, its output the benchmark's terminal file.
#pragma once

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "host/terminal/terminal_front_end.h"

// fds gets the pipe and keys its reading end as a stream; aborts where the front-end cannot open.
inline std::unique_ptr<host::TerminalFrontEnd> OpenXtermOnPipe(int (&fds)[2], FILE*& keys,
                                                               FILE* output) {
  std::setlocale(LC_ALL, "C.UTF-8");
  setenv("TERM", "xterm-256color", 1);
  setenv("COLUMNS", "80", 1);
  setenv("LINES", "25", 1);
  unsetenv("NO_COLOR");
  if (pipe(fds) != 0) std::abort();
  keys = fdopen(fds[0], "r");
  std::string error;
  std::unique_ptr<host::TerminalFrontEnd> front =
      host::TerminalFrontEnd::Open(keys, output, host::TerminalOptions{}, error);
  if (!front) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::abort();
  }
  return front;
}
