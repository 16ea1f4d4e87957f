// The host options of the fenro command, parsed before the program's own command line is built.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/convert/convert_options.h"
#include "pc/machine.h"

namespace host {

struct HostOptions {
  std::string root = ".";  // --root DIR: the folder that is drive C:
  bool rootGiven = false;
  std::optional<pc::Adapter> adapter;  // --adapter colour|mono|hercules
  std::string graphics = "auto";       // --graphics auto|sixel|kitty|text
  std::string keysFile;                // --keys FILE: run headless from this key script
  std::string dumpFile;                // --dump FILE: append screen dumps here
  bool help = false;
  bool version = false;
  std::string font;                           // FONT: the font to open at the first prompt
  std::vector<std::string> programArguments;  // DOS arguments: runs of characters above 20h
  ConvertOptions convert;                     // --convert IN OUT and the options that go with it

  bool Headless() const { return !keysFile.empty() || !dumpFile.empty(); }
  // The adapter to emulate: the one asked for, else Hercules when an argument holds "/H" in
  // any case (so that option does what its user meant), else colour.
  pc::Adapter ChosenAdapter() const;
};

// Parses argv[1..]. Before "--" stand host options ("-h" and "-V" are --help and --version;
// any other word that starts with a dash is an unknown option), the program's switches (a word
// that starts with "/" and holds no other "/" or only the program's own switches, as /H, /H2,
// /Q, /E, /ATT, /V3, /MONO, /H/Q), and one font to open (any other word, a host path); after
// "--" every word is a program argument, so any text still reaches the program. Returns false
// with a one-line message naming the bad option; an unknown one's ends by pointing to --help.
bool ParseHostOptions(int argc, const char* const* argv, HostOptions& options, std::string& error);

std::string UsageText();

}  // namespace host
