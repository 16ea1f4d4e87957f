// The host options of the fenro command, parsed before the program's own command line is built.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/convert/convert_options.h"
#include "pc/machine.h"

namespace host {

struct HostOptions {
  std::string root = ".";              // --root DIR: the folder that is drive C:
  std::optional<pc::Adapter> adapter;  // --adapter colour|mono|hercules
  std::string graphics = "auto";       // --graphics auto|sixel|kitty|text
  std::string keysFile;                // --keys FILE: run headless from this key script
  std::string dumpFile;                // --dump FILE: append screen dumps here
  bool help = false;
  bool version = false;
  std::vector<std::string> programArguments;  // DOS arguments: runs of characters above 20h
  ConvertOptions convert;                     // --convert IN OUT and the options that go with it

  bool Headless() const { return !keysFile.empty() || !dumpFile.empty(); }
  // The adapter to emulate: the one asked for, else Hercules when an argument holds "/H" in
  // any case (so that option does what its user meant), else colour.
  pc::Adapter ChosenAdapter() const;
};

// Parses argv[1..]. Host options ("-h" and "-V" are --help and --version) may stand anywhere
// before "--"; everything else is a program argument. Returns false with a one-line message
// naming the bad option; an unknown one's ends by pointing to --help.
bool ParseHostOptions(int argc, const char* const* argv, HostOptions& options, std::string& error);

std::string UsageText();

}  // namespace host
