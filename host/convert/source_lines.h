// A source font read a line at a time as it streams in, for a host that can (the command reads
// a file so; the page holds the whole font already).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "font/line_source.h"

namespace host {

class SourceLines : public fenro::LineSource {
 public:
  // Its first bytes (up to two), read ahead: a gzip file is read whole instead.
  virtual std::string_view Start() = 0;

  // A read that failed, or a source past its cap, in the one line that says so; Next throws it.
  struct Failed : std::runtime_error {
    using std::runtime_error::runtime_error;
  };
};

// Opens the source to be read as it streams, refusing with tooLarge one of more than largest
// bytes (as it was opened or as it grows); null with error set, in one line, when it cannot.
using OpenSourceLines = std::function<std::unique_ptr<SourceLines>(
    std::size_t largest, const std::string& tooLarge, std::string& error)>;

}  // namespace host
