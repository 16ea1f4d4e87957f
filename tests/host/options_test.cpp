/*
 * Checks how ParseHostOptions sorts a command line into host options, the path of a font and the
 * words passed on to the program. Parse supplies the program name and returns success with the
 * message, while Parsed is for command lines that must be accepted and hands back the filled
 * options. The tests go from single options to the rules for words that are no option, then to the
 * adapter derived from both, and to the wording of errors and of the usage text. The word "--" is
 * the dividing line in most of these rules: what follows it belongs to the program.
 */
#include "host/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

// Parses the arguments as argv[1..]; the error is left in *error.
bool Parse(std::vector<std::string> args, HostOptions& options, std::string* error = nullptr) {
  // The parser expects argv[0] to be the program's name and starts reading at argv[1].
  std::vector<const char*> argv = {"fenro"};
  // These pointers borrow the strings in args, so args must stay unchanged until the parse has
  // returned.
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  // The parser always gets a real string to write to, so callers that don't care about the message
  // can leave error null.
  std::string message;
  bool ok = ParseHostOptions(static_cast<int>(argv.size()), argv.data(), options, message);
  if (error) *error = message;
  return ok;
}

// A refused command line is recorded as a failure with its message, but the function still
// returns, so the caller's checks run on whatever the parser had filled in.
HostOptions Parsed(std::vector<std::string> args) {
  HostOptions options;
  std::string error;
  EXPECT_TRUE(Parse(args, options, &error)) << error;
  return options;
}

using Args = std::vector<std::string>;

// An adapter that was not given stays empty in options.adapter, while ChosenAdapter still answers
// with Colour. The two are checked apart because a given adapter outranks the program's switches.
TEST(HostOptionsTest, Defaults) {
  HostOptions options = Parsed({});
  EXPECT_EQ(options.root, ".");
  EXPECT_FALSE(options.adapter.has_value());
  EXPECT_EQ(options.graphics, "auto");
  EXPECT_FALSE(options.Headless());
  EXPECT_FALSE(options.help);
  EXPECT_FALSE(options.version);
  EXPECT_EQ(options.ChosenAdapter(), pc::Adapter::Colour);
  EXPECT_TRUE(options.programArguments.empty());
}

TEST(HostOptionsTest, EachOptionWithItsValueApartOrAfterAnEqualsSign) {
  for (bool glued : {false, true}) {
    SCOPED_TRACE(glued ? "--opt=value" : "--opt value");
    // Gives one word, "--root=/tmp/fonts", or two, "--root" and "/tmp/fonts". Both rounds of the
    // loop must end in the same options.
    auto option = [&](const std::string& name, const std::string& value) {
      return glued ? Args{name + "=" + value} : Args{name, value};
    };
    Args args;
    for (const Args& part :
         {option("--root", "/tmp/fonts"), option("--adapter", "mono"),
          option("--graphics", "sixel"), option("--keys", "k.txt"), option("--dump", "d.txt")}) {
      args.insert(args.end(), part.begin(), part.end());
    }
    HostOptions options = Parsed(args);
    EXPECT_EQ(options.root, "/tmp/fonts");
    EXPECT_EQ(options.adapter, pc::Adapter::Mono);
    EXPECT_EQ(options.graphics, "sixel");
    EXPECT_EQ(options.keysFile, "k.txt");
    EXPECT_EQ(options.dumpFile, "d.txt");
    EXPECT_TRUE(options.Headless());
    EXPECT_TRUE(options.programArguments.empty());
  }
}

TEST(HostOptionsTest, EveryAdapterAndGraphicsValue) {
  EXPECT_EQ(Parsed({"--adapter", "colour"}).adapter, pc::Adapter::Colour);
  EXPECT_EQ(Parsed({"--adapter", "hercules"}).adapter, pc::Adapter::Hercules);
  for (const char* kind : {"auto", "sixel", "kitty", "text"}) {
    EXPECT_EQ(Parsed({"--graphics", kind}).graphics, kind);
  }
  EXPECT_TRUE(Parsed({"--help"}).help);
  EXPECT_TRUE(Parsed({"--version"}).version);
  // A dump file alone is enough to make the run headless; no key script is needed.
  EXPECT_TRUE(Parsed({"--dump", "d"}).Headless());
}

TEST(HostOptionsTest, SwitchesAndAFontMayStandBetweenOptions) {
  HostOptions options = Parsed({"roman.kdf", "--root", "r", "/q", "/H2", "--keys=k", "/e/h"});
  EXPECT_EQ(options.root, "r");
  EXPECT_TRUE(options.rootGiven);
  EXPECT_EQ(options.keysFile, "k");
  EXPECT_EQ(options.font, "roman.kdf");
  // The program's words keep their order although options and a font stood between them.
  EXPECT_EQ(options.programArguments, (Args{"/q", "/H2", "/e/h"}));
  // root has a default, so its value alone can't tell whether the user named a folder; rootGiven
  // can.
  EXPECT_FALSE(Parsed({}).rootGiven);
}

// Before "--", a word for the program starts with "/" and is one word of DOS (no other "/") or
// the program's own switches glued; any other word is the font, a host path. After "--" every
// word is the program's, so any text still reaches it.
TEST(HostOptionsTest, AWordIsASwitchOrTheFont) {
  struct Case {
    Args args;
    std::string font;
    Args program;
  };
  // The hard cases are words with a second "/". "/q/e/V1/h2" splits wholly into switches of the
  // program and stays one word for it, while "/h/x" has the same shape but contains an unknown
  // switch and so becomes a font path. A lone "/x" has no second "/" and goes to the program.
  const Case cases[] = {
      {{"/H"}, "", {"/H"}},
      {{"/h2"}, "", {"/h2"}},
      {{"/Q", "/E"}, "", {"/Q", "/E"}},
      {{"/ATT", "/V3", "/MONO"}, "", {"/ATT", "/V3", "/MONO"}},
      {{"/x"}, "", {"/x"}},                  // a word of DOS's the program ignores
      {{"/q/e/V1/h2"}, "", {"/q/e/V1/h2"}},  // glued switches
      {{"/q /e"}, "", {"/q", "/e"}},         // one host word, two of DOS
      {{"", "  "}, "", {}},                  // nothing for either
      {{"ROMAN.KDF"}, "ROMAN.KDF", {}},
      {{"fonts/roman.kdf", "/h"}, "fonts/roman.kdf", {"/h"}},
      {{"/tmp/roman.kdf"}, "/tmp/roman.kdf", {}},
      {{"//roman.kdf"}, "//roman.kdf", {}},
      {{"x/h2"}, "x/h2", {}},  // a path, though it holds /H2
      {{"/h/x"}, "/h/x", {}},  // /X is no switch of the program's
      {{"my font.kdf"}, "my font.kdf", {}},
      {{"--", "roman.kdf", "x/h2", "-x"}, "", {"roman.kdf", "x/h2", "-x"}},
  };
  // The first argument names a failing case, so each case needs at least one argument, even if it
  // is an empty string.
  for (const Case& c : cases) {
    HostOptions options = Parsed(c.args);
    EXPECT_EQ(options.font, c.font) << c.args[0];
    EXPECT_EQ(options.programArguments, c.program) << c.args[0];
  }
}

// The two fonts need not be neighbours to clash. The message names both and mentions "--", after
// which any word goes to the program.
TEST(HostOptionsTest, OneFontAtATime) {
  HostOptions options;
  std::string error;
  EXPECT_FALSE(Parse({"a.kdf", "/h", "b.kdf"}, options, &error));
  EXPECT_NE(error.find("a.kdf"), std::string::npos) << error;
  EXPECT_NE(error.find("b.kdf"), std::string::npos) << error;
  EXPECT_NE(error.find("--"), std::string::npos) << error;
}

// Only the first "--" is taken out. The second one comes after the end of the options and is kept
// as a word for the program.
TEST(HostOptionsTest, DoubleDashEndsTheOptions) {
  HostOptions options = Parsed({"--root", "r", "--", "--root", "x", "--bogus", "--"});
  EXPECT_EQ(options.root, "r");
  EXPECT_EQ(options.programArguments, (Args{"--root", "x", "--bogus", "--"}));
}

TEST(HostOptionsTest, ArgumentsAreSplitAsDosSeesThem) {
  // DOS passes one command tail; its arguments are runs of characters above blank.
  HostOptions options = Parsed({"--", "a b\tc", "", "  ", " d "});
  // "a b\tc" splits at the blank and the tab into three words, the empty and the blank argument
  // give none, and " d " loses its blanks.
  EXPECT_EQ(options.programArguments, (Args{"a", "b", "c", "d"}));
}

// The same word "x/h2" counts as a switch after "--", where it is the program's, but not before
// it, where it is a font's path. An explicit --adapter wins over /H in either case.
TEST(HostOptionsTest, ASlashHArgumentChoosesHerculesUnlessAnAdapterIsGiven) {
  EXPECT_EQ(Parsed({"--", "x/h2"}).ChosenAdapter(), pc::Adapter::Hercules);
  EXPECT_EQ(Parsed({"x/h2"}).ChosenAdapter(), pc::Adapter::Colour);  // a font's path
  EXPECT_EQ(Parsed({"/H"}).ChosenAdapter(), pc::Adapter::Hercules);
  EXPECT_EQ(Parsed({"/Q"}).ChosenAdapter(), pc::Adapter::Colour);
  EXPECT_EQ(Parsed({"--adapter", "colour", "/H"}).ChosenAdapter(), pc::Adapter::Colour);
  EXPECT_EQ(Parsed({"--adapter", "mono", "/H"}).ChosenAdapter(), pc::Adapter::Mono);
}

TEST(HostOptionsTest, BadOptionsGetOneLineNamingThem) {
  // Each pair holds a command line and the text its message must contain. A missing value and an
  // empty one ("--keys" and "--keys=") are both refused, as is a value on an option that takes
  // none ("--help=yes"). Names are case-sensitive, so "--Root" is unknown.
  const std::pair<Args, const char*> cases[] = {
      {{"--bogus"}, "--bogus"},       {{"--bogus=1"}, "--bogus"},
      {{"--Root", "r"}, "--Root"},    {{"--adapter", "cga"}, "cga"},
      {{"--adapter=ega"}, "ega"},     {{"--graphics", "png"}, "png"},
      {{"--root"}, "--root"},         {{"--keys"}, "--keys"},
      {{"--dump"}, "--dump"},         {{"--adapter"}, "--adapter"},
      {{"--keys="}, "--keys"},        {{"--dump", ""}, "--dump"},
      {{"--root="}, "--root"},        {{"--help=yes"}, "--help"},
      {{"--version=2"}, "--version"}, {{"a", "--bogus", "b"}, "--bogus"},
  };
  for (const auto& [args, named] : cases) {
    HostOptions options;
    std::string error;
    EXPECT_FALSE(Parse(args, options, &error)) << args[0];
    EXPECT_NE(error.find(named), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

TEST(HostOptionsTest, ShortHelpAndVersionOnlyAsWholeWordsBeforeDoubleDash) {
  EXPECT_TRUE(Parsed({"-h"}).help);
  EXPECT_TRUE(Parsed({"roman.kdf", "-V"}).version);
  EXPECT_FALSE(Parsed({"-h"}).version);
  // After "--" they are the program's.
  HostOptions options = Parsed({"--", "-h", "-V"});
  EXPECT_FALSE(options.help);
  EXPECT_FALSE(options.version);
  EXPECT_EQ(options.programArguments, (Args{"-h", "-V"}));
  // A value is never taken for an option.
  EXPECT_EQ(Parsed({"--root", "-h"}).root, "-h");
  EXPECT_FALSE(Parsed({"--root", "-h"}).help);
}

// Short options can't be bundled, so "-hV" is refused although "-h" and "-V" are known. A lone "-"
// is refused as well, and is not taken for a font.
TEST(HostOptionsTest, AnUnknownOptionPointsToHelp) {
  // Every other word with a dash in front is an option too, in one dash or two.
  for (const Args& args : {Args{"--bogus"}, Args{"--bogus=1"}, Args{"x", "--helpme"}, Args{"-x"},
                           Args{"-H"}, Args{"-v"}, Args{"-hV"}, Args{"-"}, Args{"/h", "-q"}}) {
    HostOptions options;
    std::string error;
    EXPECT_FALSE(Parse(args, options, &error));
    EXPECT_TRUE(error.ends_with("Try 'fenro --help'.")) << error;
  }
}

// An option takes the next word as its value whatever it looks like. Here "--dump" becomes the
// root and sets no dump file, and "--" becomes the key file and does not end the options.
TEST(HostOptionsTest, AValueMayLookLikeAnOption) {
  HostOptions options = Parsed({"--root", "--dump", "--keys", "--"});
  EXPECT_EQ(options.root, "--dump");
  EXPECT_EQ(options.keysFile, "--");
  EXPECT_TRUE(options.dumpFile.empty());
}

TEST(HostOptionsTest, UsageNamesEveryOption) {
  std::string usage = UsageText();
  for (const char* name : {"--root", "--adapter", "--graphics", "--keys", "--dump", "-h, --help",
                           "-V, --version", "--"}) {
    EXPECT_NE(usage.find(name), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace host
