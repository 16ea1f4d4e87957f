/*
 * Sorts the words of the command line into a HostOptions in one pass from left to right. Each word
 * becomes a host option, text for the DOS program or the one font to open, and options of a
 * conversion are handed on together with the helpers that fetch their values. The first bad word
 * stops the pass with a message, leaving whatever earlier words had set. The adapter is worked out
 * on request from the finished result, because it may depend on the program arguments gathered
 * here.
 */
#include "host/options.h"

#include <algorithm>
#include <cctype>
#include <regex>

#include "font/quote_input.h"

namespace host {

namespace {

// A DOS program sees its arguments as runs of characters above blank.
void SplitIntoDosArguments(const std::string& text, std::vector<std::string>& out) {
  // Adds to out without clearing it, so successive words accumulate. "/H  /Q" yields "/H" and
  // "/Q"; a run of several blanks yields no empty argument.
  std::string run;
  for (char ch : text) {
    // Without the cast, a platform with signed char would see bytes from 80h up as negative, and
    // accented letters would split a word.
    if (static_cast<unsigned char>(ch) > 0x20) {
      run.push_back(ch);
    } else if (!run.empty()) {
      out.push_back(run);
      run.clear();
    }
  }
  // The last run has no blank after it to close it.
  if (!run.empty()) out.push_back(run);
}

// The program's own switches, in any case, one after another: /H, /H2, /Q, /E, /ATT, /MONO and
// /V with the one character after it.
bool OnlyProgramSwitches(const std::string& word) {
  // Static, so the expression is compiled once. The whole word must match: "/h/q" is two switches,
  // while "/home/q" fails at the "o". V does not take a slash as its character, so "/V/Q" is still
  // two switches.
  static const std::regex kSwitches(R"((/(H2?|Q|E|ATT|MONO|V[^/]?))+)", std::regex::icase);
  return std::regex_match(word, kSwitches);
}

// A word for the program rather than a host path: "/X" (a path at the host's root is written
// "//X") or a run of the program's switches.
bool IsProgramSwitchWord(const std::string& word) {
  // "/tmp" has one slash and goes to the program; "/tmp/a.kdf" has a second one and is no run of
  // switches, so it counts as a host path.
  return word.starts_with("/") &&
         (word.find('/', 1) == std::string::npos || OnlyProgramSwitches(word));
}

bool OneOf(const std::string& value, std::initializer_list<const char*> allowed) {
  return std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return value == a; });
}

}  // namespace

pc::Adapter HostOptions::ChosenAdapter() const {
  // An explicit choice wins even when a program argument holds /H.
  if (adapter) return *adapter;
  for (const std::string& argument : programArguments) {
    std::string upper = argument;
    // Works on a copy, so the program still gets its arguments in the case they were typed. The
    // lambda takes an unsigned char because toupper is undefined for negative values other than
    // EOF.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // A match anywhere in the argument counts, so "/q/h2" selects Hercules too.
    if (upper.find("/H") != std::string::npos) return pc::Adapter::Hercules;
  }
  return pc::Adapter::Colour;
}

bool ParseHostOptions(int argc, const char* const* argv, HostOptions& options, std::string& error) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    // The short forms are rewritten before the test for a single dash, which would reject them.
    // After "--" they stay as typed and reach the program.
    std::string argument = argv[i];
    // The short forms every command is expected to know; other words with one dash go to the
    // program.
    if (!optionsEnded && argument == "-h") argument = "--help";
    if (!optionsEnded && argument == "-V") argument = "--version";
    // Tested ahead of every other rule, so a second "--" is plain program text.
    if (optionsEnded) {
      SplitIntoDosArguments(argument, options.programArguments);
      continue;
    }
    // A lone "-" ends up here too.
    if (argument.starts_with("-") && !argument.starts_with("--")) {
      error = "unknown option " + fenro::QuoteInput(argument) + ". Try 'fenro --help'.";
      return false;
    }
    if (!argument.starts_with("--")) {
      // A word of blanks is nothing, as DOS would see it; one of switches is the program's.
      std::vector<std::string> words;
      // The pieces serve to decide whose word this is. "/H /Q" in quotes gives two program
      // arguments, but "my font.kdf" has pieces that are not switches and stays whole as a path.
      SplitIntoDosArguments(argument, words);
      // all_of is true for an empty list, so an empty or blank word adds nothing and is not taken
      // for a font.
      if (std::all_of(words.begin(), words.end(), IsProgramSwitchWord)) {
        options.programArguments.insert(options.programArguments.end(), words.begin(), words.end());
        continue;
      }
      if (!options.font.empty()) {
        error = "one font at a time: " + fenro::QuoteInput(options.font) + " and " +
                fenro::QuoteInput(argument) + " (program arguments go after --)";
        return false;
      }
      options.font = argument;
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    std::string name = argument;
    std::optional<std::string> value;
    // Splits at the first equals sign: "--root=a=b" gives the value "a=b". "--keys=" gives a value
    // that is present but empty, which takeValue tells apart from none at all.
    if (std::size_t equals = argument.find('='); equals != std::string::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
    }
    // Uses the value after the equals sign, or else the next word, whatever that looks like:
    // "--root --help" names a folder "--help". Stepping i keeps the loop from reading that word
    // again. The target is written only on success.
    auto takeValue = [&](std::string& into) {
      if (!value) {
        if (i + 1 >= argc) {
          error = "option " + fenro::QuoteInput(name) + " needs a value";
          return false;
        }
        value = argv[++i];
      }
      // An empty name would quietly mean "none": --keys= would start the terminal instead.
      if (value->empty()) {
        error = "option " + fenro::QuoteInput(name) + " needs a value";
        return false;
      }
      into = *value;
      return true;
    };
    // True means the option may go ahead; the error is set only when a value was given.
    auto noValue = [&]() {
      if (value) error = "option " + fenro::QuoteInput(name) + " takes no value";
      return !value;
    };
    if (name == "--root") {
      if (!takeValue(options.root)) return false;
      // Tells "--root ." from the default, which is also ".".
      options.rootGiven = true;
    } else if (name == "--adapter") {
      std::string adapter;
      if (!takeValue(adapter)) return false;
      if (adapter == "colour" || adapter == "color") {
        options.adapter = pc::Adapter::Colour;
      } else if (adapter == "mono") {
        options.adapter = pc::Adapter::Mono;
      } else if (adapter == "hercules") {
        options.adapter = pc::Adapter::Hercules;
      } else {
        error = "option --adapter takes colour, mono or hercules, not '" +
                fenro::QuoteInput(adapter) + "'";
        return false;
      }
    } else if (name == "--graphics") {
      // Stored before it is checked, so after a failure the rejected name is still in options.
      if (!takeValue(options.graphics)) return false;
      if (!OneOf(options.graphics, {"auto", "sixel", "kitty", "text"})) {
        error = "option --graphics takes auto, sixel, kitty or text, not '" +
                fenro::QuoteInput(options.graphics) + "'";
        return false;
      }
    } else if (name == "--keys") {
      if (!takeValue(options.keysFile)) return false;
    } else if (name == "--dump") {
      if (!takeValue(options.dumpFile)) return false;
    } else if (name == "--convert") {
      if (!takeValue(options.convert.input)) return false;
      // takeValue has already moved i to IN when that was a separate word, so the next word is OUT
      // in both spellings, "--convert IN OUT" and "--convert=IN OUT".
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        error = "option --convert needs two files, IN and OUT";
        return false;
      }
      options.convert.output = argv[++i];
      // Set only once both file names are known.
      options.convert.requested = true;
    } else if (IsConvertOption(name)) {
      // The helpers share this loop's i and value, so a word consumed through takeValue is skipped
      // here as well.
      if (!ParseConvertOption(name, takeValue, noValue, options.convert, error)) return false;
    } else if (name == "--help") {
      if (!noValue()) return false;
      // Parsing goes on, so a bad option after --help still makes the call fail.
      options.help = true;
    } else if (name == "--version") {
      if (!noValue()) return false;
      options.version = true;
    } else {
      error = "unknown option " + fenro::QuoteInput(name) + ". Try 'fenro --help'.";
      return false;
    }
  }
  return true;
}

// The adjacent literals join into one string, so each line needs its own newline. The adapter
// defaults described here must stay in step with ChosenAdapter.
std::string UsageText() {
  return "Usage: fenro [HOST OPTIONS] [FONT] [/H /H2 /Q /E] [-- PROGRAM ARGUMENTS]\n"
         "An editor for 24 x 16 dot character fonts.\n"
         "\n"
         "FONT is opened as if its name were typed at the first prompt, after the title\n"
         "screen; drive C: is then its folder, unless --root names one that holds it.\n"
         "\n"
         "Host options:\n"
         "  --root DIR          the folder that is drive C: (default: the current directory,\n"
         "                      or FONT's folder)\n"
         "  --adapter KIND      colour, mono or hercules (default: colour, or hercules when an\n"
         "                      argument holds /H)\n"
         "  --graphics KIND     how the preview is shown: auto, sixel, kitty or text\n"
         "  --codepage PAGE     the code page of the font: the text screen shows its characters\n"
         "                      and keys type them; a conversion maps the codes through it.\n"
         "                      CP437 (default), any one-byte page iconv knows (CP850, CP866,\n"
         "                      KOI8-R, ISO-8859-2, CP1251 ...), or none: codes are themselves\n"
         "  --keys FILE         run headless, taking the keys from this key script\n"
         "  --dump FILE         append screen dumps of a headless run to this file\n"
         "  -h, --help          show this text\n"
         "  -V, --version       show the version\n"
         "  --                  end of host options\n"
         "\n"
         "Program arguments: /H (Hercules card), /H2 (Hercules, second page off),\n"
         "/Q and /E (no retrace wait on a colour display); any other text for the program\n"
         "goes after --.\n"
         "\n"
         "Font conversion (on the host, then exit):\n"
         "  --convert IN OUT    convert the font IN into OUT; formats by the names' endings:\n"
         "                      .kdf .psf .psfu .psf.gz .bdf .hex .png (a specimen, write only)\n"
         "                      .ttf .otb, and read only .pcf .pcf.gz .fnt .fon\n"
         "  --from FORMAT       the format of IN: kdf, psf, psfu, psf.gz, bdf, hex, pcf, fnt,\n"
         "                      fon, otb or ttf\n"
         "  --to FORMAT         the format of OUT: kdf, psf, psfu, psf.gz, bdf, hex, png, ttf\n"
         "                      or otb\n"
         "  --size WxH          the cell of a written PSF, BDF, .hex, .ttf or .otb, W 1-24 by\n"
         "                      H 1-16 dots from the top left (default: the source's own),\n"
         "                      and the strike read from a PCF, FON or .otb\n"
         "  --crop              cut glyphs larger than the cell to it instead of refusing\n"
         "  --family NAME       the family name of a BDF, .ttf or .otb font (default: Fenro)\n"
         "  --scale N           pixels a dot in a PNG specimen, 1 to 16 (default: 2)\n";
}

}  // namespace host
