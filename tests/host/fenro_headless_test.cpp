// The fenro command run as a process: host options, headless key scripts and dumps, exit codes.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_machine.h"

namespace {

namespace fs = std::filesystem;

// What one run left behind. A status of -1 stands for a process that did not exit by itself, such
// as one ended by a signal.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Unlike a call into the code, each run here is a process of its own, so exit codes, the working
// folder and what reaches the real stdout are tested as a shell would see them.
class FenroCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/fenro_cmd_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path Write(const std::string& name, const std::string& content) {
    fs::path path = dir / name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  // Runs fenro with the arguments, standard input from /dev/null, in the temporary folder.
  Outcome Run(const std::vector<std::string>& args) {
    // Output goes to files and not to pipes, so the child cannot block on a full pipe while the
    // parent waits for it. Both paths are absolute and hold after the chdir; a test must not use
    // these two names for files of its own.
    fs::path out = dir / "stdout", err = dir / "stderr";
    pid_t pid = fork();
    if (pid == 0) {
      int in = open("/dev/null", O_RDONLY);
      int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(in, 0);
      dup2(o, 1);
      dup2(e, 2);
      if (chdir(dir.c_str()) != 0) _exit(126);
      std::vector<char*> argv = {const_cast<char*>(FENRO_BINARY)};
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      // execv finds the end of the arguments by this null pointer.
      argv.push_back(nullptr);
      execv(FENRO_BINARY, argv.data());
      // Reached only when execv fails. _exit leaves without flushing the buffers copied from the
      // parent or running its exit handlers, and 127 then shows up as the status.
      _exit(127);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    Outcome outcome;
    outcome.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    outcome.out = ReadFile(out);
    outcome.err = ReadFile(err);
    return outcome;
  }

  fs::path dir;
};

TEST_F(FenroCommandTest, VersionAndHelp) {
  Outcome version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  ASSERT_FALSE(fenro::testing::SplitLines(version.out).empty());
  EXPECT_EQ(fenro::testing::SplitLines(version.out)[0], "fenro 2.0");

  Outcome help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--keys"), std::string::npos);
}

TEST_F(FenroCommandTest, ABadHostOptionIsNamedOnOneLineWithStatus2) {
  fs::create_directory(dir / "sub");
  // The first list spells out its type, from which the bare braces after it take theirs. In each
  // list the last argument is the one the message has to name, which args.back() checks below, so
  // a new case must end with its offender.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--bogus"},
                                               {"--adapter", "vga"},
                                               {"--keys"},
                                               {"-x"},
                                               {"a.kdf", "b.kdf"},
                                               {"sub"},
                                               {"--root", "sub", "a.kdf"},
                                               {"--root", "sub", "/tmp/a.kdf"},
                                               {"--convert", "a.kdf", "a.psf", "b.kdf"}}) {
    Outcome outcome = Run(args);
    EXPECT_EQ(outcome.status, 2) << args[0];
    ASSERT_EQ(fenro::testing::SplitLines(outcome.err).size(), 1u) << outcome.err;
    EXPECT_NE(outcome.err.find(args.back()), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.out, "") << "the screen was touched";
  }
}

TEST_F(FenroCommandTest, DumpsTheTitleScreenAndEndsWithStatus3WhenTheScriptRunsOut) {
  fs::path keys = Write("keys.txt", "<Dump>");
  fs::path dump = dir / "dump.txt";
  Outcome outcome = Run({"--keys", keys.string(), "--dump", dump.string()});
  EXPECT_EQ(outcome.status, 3);
  EXPECT_EQ(fenro::testing::SplitLines(outcome.err).size(), 1u) << outcome.err;
  EXPECT_EQ(outcome.out, "");

  std::vector<std::string> lines = fenro::testing::SplitLines(ReadFile(dump));
  // Two dumps: the <Dump> and the one when the script ran out. Each is a header, the speaker
  // line, 25 rows of characters and 25 rows of attributes.
  ASSERT_EQ(lines.size(), 104u);
  for (std::size_t first : {0u, 52u}) {
    EXPECT_EQ(lines[first], "screen text 80x25 cursor 50,20 shape 0607");
    EXPECT_EQ(lines[first + 1], "speaker -");
  }
  EXPECT_EQ(lines[2], std::string(80, ' '));
  // The prompt is 25 characters long and starts at column 25, which is why the header puts the
  // cursor at column 50 of row 20.
  EXPECT_EQ(lines[2 + 20],
            std::string(25, ' ') + "Press Any Key to Continue" + std::string(30, ' '));
  std::string plainRow;
  for (int i = 0; i < 80; ++i) plainRow += "07";
  std::string titleRow = plainRow;
  // An attribute is printed as two hex digits, so column 10 begins at character 20. Columns 10 to
  // 68 of the title are bright white on black (0F), the rest the usual 07.
  for (int column = 10; column < 69; ++column) titleRow.replace(column * 2, 2, "0F");
  EXPECT_EQ(lines[27], plainRow);
  EXPECT_EQ(lines[27 + 5], titleRow);
  EXPECT_EQ(lines[27 + 14], titleRow);
  EXPECT_EQ(lines[27 + 15], plainRow);
}

TEST_F(FenroCommandTest, ADumpFileIsAppendedTo) {
  fs::path keys = Write("keys.txt", "");
  fs::path dump = Write("dump.txt", "earlier\n");
  Outcome outcome = Run({"--keys=" + keys.string(), "--dump=" + dump.string()});
  EXPECT_EQ(outcome.status, 3);
  std::vector<std::string> lines = fenro::testing::SplitLines(ReadFile(dump));
  // The earlier line and a single dump of 52 lines: the script is empty, so only the dump made
  // when it runs out is written.
  ASSERT_EQ(lines.size(), 53u);
  EXPECT_EQ(lines[0], "earlier");
  EXPECT_TRUE(lines[1].starts_with("screen text 80x25"));
}

TEST_F(FenroCommandTest, ProgramArgumentsReachTheProgram) {
  // "/H" makes the machine a Hercules card, whose BIOS cursor differs from the colour one.
  fs::path dump = dir / "dump.txt";
  // Without --keys the run ends as it does with an empty script: one dump, then status 3.
  Outcome outcome = Run({"--dump", dump.string(), "/h"});
  EXPECT_EQ(outcome.status, 3);
  std::vector<std::string> lines = fenro::testing::SplitLines(ReadFile(dump));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "screen text 80x25 cursor 50,20 shape 0B0C");
}

TEST_F(FenroCommandTest, AnUnknownKeyNameStopsTheRunBeforeTheProgramStarts) {
  // The bad name stands on the second line after keys that are valid, so the message must count
  // lines, and the missing dump shows that the whole script is checked before its first key is
  // used.
  fs::path keys = Write("keys.txt", "ab\nc<Enter><Frob>\n");
  fs::path dump = dir / "dump.txt";
  Outcome outcome = Run({"--keys", keys.string(), "--dump", dump.string()});
  EXPECT_EQ(outcome.status, 2);
  ASSERT_EQ(fenro::testing::SplitLines(outcome.err).size(), 1u) << outcome.err;
  EXPECT_NE(outcome.err.find("line 2"), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("<Frob>"), std::string::npos) << outcome.err;
  EXPECT_FALSE(fs::exists(dump)) << "the program ran";
}

TEST_F(FenroCommandTest, AnUnreadableScriptIsNamed) {
  fs::path dump = dir / "dump.txt";
  // A folder can be opened for reading on Linux and fails only when it is read, so it tests
  // another step than the missing file does.
  for (fs::path keys : {dir / "missing.txt", dir}) {
    Outcome outcome = Run({"--keys", keys.string(), "--dump", dump.string()});
    EXPECT_EQ(outcome.status, 2) << keys;
    ASSERT_EQ(fenro::testing::SplitLines(outcome.err).size(), 1u) << outcome.err;
    EXPECT_NE(outcome.err.find(keys.string()), std::string::npos) << outcome.err;
    EXPECT_FALSE(fs::exists(dump)) << "the program ran";
  }
}

// The character table of the editor, its rows of 16 codes from 128 on, through code page 866.
TEST_F(FenroCommandTest, TheCharacterTableShowsTheCodePage) {
  fs::path keys = Write("keys.txt", " <Esc><Dump>");
  fs::path dump = dir / "dump.txt";
  Outcome outcome = Run({"--codepage", "cp866", "--keys", keys.string(), "--dump", dump.string()});
  EXPECT_EQ(outcome.status, 3);
  std::vector<std::string> lines = fenro::testing::SplitLines(ReadFile(dump));
  ASSERT_GT(lines.size(), 25u);
  // Code 0 starts the table on screen row 7, and each row holds 16 codes: 128 is on row 7 + 8 =
  // 15, 224 on row 7 + 14 = 21. The dump is UTF-8.
  EXPECT_NE(lines[2 + 15].find("128\u2502 \u0410 \u0411 \u0412 \u0413"), std::string::npos)
      << lines[2 + 15];
  EXPECT_NE(lines[2 + 21].find("224\u2502 \u0440 \u0441 \u0442"), std::string::npos)
      << lines[2 + 21];
  EXPECT_NE(lines[2 + 8].find("16 \u2502 \u25BA \u25C4"), std::string::npos) << lines[2 + 8];
  // Without the option, code page 437 as before.
  fs::remove(dump);
  outcome = Run({"--keys", keys.string(), "--dump", dump.string()});
  lines = fenro::testing::SplitLines(ReadFile(dump));
  ASSERT_GT(lines.size(), 25u);
  EXPECT_NE(lines[2 + 15].find("128\u2502 \u00C7 \u00FC"), std::string::npos) << lines[2 + 15];
}

TEST_F(FenroCommandTest, CtrlBreakEndsTheRun) {
  fs::path keys = Write("keys.txt", "<Break>");
  Outcome outcome = Run({"--keys", keys.string()});
  // Only what the status must not be is fixed: neither a normal end (0) nor a script that ran out
  // (3).
  EXPECT_NE(outcome.status, 0);
  EXPECT_NE(outcome.status, 3);
  EXPECT_EQ(outcome.err, "");
}

// `fenro FONT` opens the font by the program's own Get: the title screen, then the name typed at
// the first prompt. Drive C: is the font's folder, so Save offers to write it back there.
TEST_F(FenroCommandTest, AFontNamedIsOpenedAsIfTypedAtTheFirstPrompt) {
  fs::create_directory(dir / "fonts");
  std::string font(12288, '\0');
  for (std::size_t i = 48; i < 96; ++i) font[i] = '\xFF';  // glyph 1 full
  Write("fonts/My Font.kdf", font);
  fs::create_directory(dir / "elsewhere");
  // The link's target is taken from the folder the link is in, hence the "../". Saving through the
  // link has to change the font it points to.
  fs::create_symlink("../fonts/My Font.kdf", dir / "elsewhere/link.kdf");
  for (const char* name : {"fonts/My Font.kdf", "./fonts/My Font.kdf", "elsewhere/link.kdf"}) {
    // The x answers the title screen, and the second dump then shows the font already open. Space
    // flips the dot, S and Enter save, and the last keys quit, so the status is 0 and not 3.
    fs::path keys = Write("keys.txt", "<Dump>x<Dump><Tab><Space><Tab>S<Enter>QYN");
    fs::path dump = dir / "dump.txt";
    fs::remove(dump);
    Outcome outcome = Run({"--keys", keys.string(), "--dump", dump.string(), name});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    std::vector<std::string> lines = fenro::testing::SplitLines(ReadFile(dump));
    ASSERT_GE(lines.size(), 104u);
    EXPECT_NE(lines[2 + 20].find("Press Any Key to Continue"), std::string::npos);
    EXPECT_NE(lines[52 + 2 + 7].find("\u2588\u2588\u2588\u2588"), std::string::npos)
        << lines[52 + 2 + 7];
    // The first dot was flipped and the font saved under its own name.
    const std::string saved = ReadFile(dir / "fonts/My Font.kdf");
    ASSERT_EQ(saved.size(), 12288u);
    // Byte 48 is the top left of glyph 1: 0xFF with its highest bit flipped is 0x7F.
    EXPECT_EQ(static_cast<uint8_t>(saved[48]), 0x7F) << name;
    fs::remove(dir / "fonts/My Font.kdf");
    // The full glyph is put back for the next name; on the saved file the same keys would flip the
    // dot on again and give 0xFF.
    Write("fonts/My Font.kdf", font);
  }
}

TEST_F(FenroCommandTest, ANewFontNamedStartsBlankUnderThatName) {
  // The name is typed: the program completes it, finds no file, says so, and Esc goes on.
  fs::path keys = Write("keys.txt", "x<Dump><Esc><Tab><Space><Tab>S<Enter>QYN");
  fs::path dump = dir / "dump.txt";
  Outcome outcome =
      Run({"--root", ".", "--keys", keys.string(), "--dump", dump.string(), "mine", "/q"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  std::vector<std::string> lines = fenro::testing::SplitLines(ReadFile(dump));
  ASSERT_GE(lines.size(), 25u);
  EXPECT_NE(lines[2 + 8].find("** Unable to read> C:\\MINE.KDF **"), std::string::npos)
      << lines[2 + 8];
  const std::string saved = ReadFile(dir / "MINE.KDF");
  ASSERT_EQ(saved.size(), 12288u);
  // The font started blank, so flipping the first dot of glyph 1 sets the highest bit and leaves
  // the other seven clear.
  EXPECT_EQ(static_cast<uint8_t>(saved[48]), 0x80);
}

}  // namespace
