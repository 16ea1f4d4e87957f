/*
 * Parses the command line and takes the first path that applies: help, version, a conversion, or a
 * run of the program on an emulated machine. For a run, the order of the setup matters: the drive
 * needs the root left by placing the font argument, and the keys that type the font's name need
 * the drive. One shared lambda then runs the program under either the headless or the terminal
 * front-end. A setup step that fails prints one line on stderr and ends with status 2.
 */
#include "host/run.h"

#include <clocale>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "font/quote_input.h"
#include "host/convert/convert.h"
#include "host/font_argument.h"
#include "host/headless/headless_front_end.h"
#include "host/options.h"
#include "host/run_program.h"
#include "host/terminal/terminal_front_end.h"
#include "host/typed_name_front_end.h"
#include "pc/dos_drive.h"
#include "pc/machine.h"
#include "pc/open_host_drive.h"

#ifndef FENRO_VERSION
#define FENRO_VERSION "2.0"
#endif

extern char** environ;

namespace host {

namespace {

constexpr int kUsageExitCode = 2;

// Every piece of input in a message is quoted already; the whole line is quoted once more so
// that nothing from elsewhere (a path in a system error) can steer the terminal either.
int Fail(const std::string& message) {
  std::fprintf(stderr, "fenro: %s\n",
               fenro::QuoteInput(message, fenro::kLongestMessageLine).c_str());
  return kUsageExitCode;
}

std::vector<std::string> HostEnvironment() {
  std::vector<std::string> entries;
  // The list ends with a null pointer; testing entry first also covers environ itself being null.
  for (char** entry = environ; entry && *entry; ++entry) entries.emplace_back(*entry);
  return entries;
}

}  // namespace

int RunFenro(int argc, const char* const* argv) {
  HostOptions options;
  std::string error;
  if (!ParseHostOptions(argc, argv, options, error)) return Fail(error);
  if (options.help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("fenro %s\n", FENRO_VERSION);
    return 0;
  }

  if (options.convert.requested) {
    if (!options.font.empty()) {
      return Fail("--convert IN OUT opens no font in the editor: " +
                  fenro::QuoteInput(options.font));
    }
    return RunConvert(options.convert);
  }
  // Reached only without --convert, so an option that belongs to a conversion is refused here
  // rather than silently ignored.
  if (!options.convert.firstOtherOption.empty()) {
    return Fail("option " + options.convert.firstOtherOption + " needs --convert IN OUT");
  }

  KeyScript script;
  const fenro::CodePage& page = options.convert.codePage;  // --codepage: the text screen's too
  if (!options.keysFile.empty() && !LoadKeyScript(options.keysFile, script, error, page)) {
    return Fail(error);
  }

  pc::Machine machine(
      pc::Machine::Options{options.ChosenAdapter(), options.programArguments, HostEnvironment()});
  FontArgument font;
  font.root = options.root;
  if (!options.font.empty() &&
      !PlaceFontArgument(
          options.font, options.rootGiven ? std::optional<std::string>(options.root) : std::nullopt,
          font, error)) {
    return Fail(error);
  }
  std::unique_ptr<pc::HostDosDrive> drive = pc::OpenHostDrive(font.root, error);
  if (!drive) return Fail(error);
  std::vector<uint8_t> fontKeys;
  // The keys are worked out while drive is still held here; the move into the machine below leaves
  // it null.
  if (!options.font.empty() && !FontNameKeys(*drive, font, options.font, fontKeys, error)) {
    return Fail(error);
  }
  machine.SetDrive(std::move(drive));
  // The program opens the font by its own Get: its name is typed at the first prompt.
  const auto run = [&](pc::FrontEnd& shown) {
    if (options.font.empty()) return RunProgram(machine, shown);
    // The wrapper lives on this stack frame, which is enough because RunProgram returns only when
    // the program has ended.
    TypedNameFrontEnd typing(shown, fontKeys);
    return RunProgram(machine, typing);
  };

  if (options.Headless()) {
    // Declared before front, so the file is closed only after the front-end that writes to it is
    // gone. With no dump file the pointer stays null and fclose is not called.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> dump(nullptr, &std::fclose);
    if (!options.dumpFile.empty()) {
      // Append mode keeps what earlier runs wrote to the same file.
      dump.reset(std::fopen(options.dumpFile.c_str(), "a"));
      if (!dump) return Fail("cannot open the dump file " + fenro::QuoteInput(options.dumpFile));
    }
    HeadlessFrontEnd front(std::move(script), dump.get(), page);
    return run(front);
  }

  // ncurses takes the character encoding from the locale, so this has to come before the terminal
  // is opened.
  std::setlocale(LC_ALL, "");
  if (std::string problem = CheckTerminalUsable(); !problem.empty()) return Fail(problem);
  TerminalOptions terminalOptions;
  terminalOptions.graphics = options.graphics == "sixel"   ? GraphicsChoice::Sixel
                             : options.graphics == "kitty" ? GraphicsChoice::Kitty
                             : options.graphics == "text"  ? GraphicsChoice::Text
                                                           : GraphicsChoice::Auto;
  terminalOptions.codePage = page;
  std::unique_ptr<TerminalFrontEnd> terminal =
      TerminalFrontEnd::Open(stdin, stdout, terminalOptions, error);
  if (!terminal) return Fail(error);
  int status = run(*terminal);
  terminal->Restore();
  return status;
}

}  // namespace host
