// End to end: the real fenro in a tmux server of its own, seen through tmux's screen capture.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string RunCommand(const std::string& command) {
  std::string result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.append(buffer.data(), n);
  pclose(pipe);
  return result;
}

bool HaveTmux() {
  return std::system("tmux -V >/dev/null 2>&1") == 0;
}

class TmuxSession {
 public:
  TmuxSession() : socket_("fenro-test-" + std::to_string(getpid())) {}
  ~TmuxSession() { Tmux("kill-server"); }

  std::string Tmux(const std::string& arguments) {
    return RunCommand("tmux -L " + socket_ + " -f /dev/null " + arguments + " 2>/dev/null");
  }
  // Runs fenro in a shell that prints fenro's exit status and stays, so the terminal's state after
  // fenro can be read from a live pane (tmux shows a dead pane with its cursor hidden, and under
  // load it does not always learn a dead pane's status).
  void StartFenro(const std::string& root, const std::string& term = "tmux-256color") {
    const std::string fenro = "env TERM=" + term + " LANG=C.UTF-8 LC_ALL=C.UTF-8 " +
                              std::string(FENRO_BINARY) + " --root " + root;
    const std::string script =
        "sleep 0.3; " + fenro + "; echo fenro-ended-with \\$?; exec sleep 60";
    Tmux("new-session -d -s fenro -x 80 -y 25 \"sh -c '" + script + "'\"");
  }
  // Runs fenro on its own, as a session of its own with no controlling terminal (setsid), so it
  // outlives the pane; its exit status is written to statusFile.
  void StartOrphanableFenro(const std::string& root, const std::string& statusFile) {
    const std::string fenro = "env TERM=tmux-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 " +
                              std::string(FENRO_BINARY) + " --root " + root;
    const std::string script = "sleep 0.3; " + fenro + "; echo \\$? >" + statusFile;
    Tmux("new-session -d -s fenro -x 80 -y 25 \"setsid -w sh -c '" + script + "'\"");
  }
  std::string Screen() { return Tmux("capture-pane -p -t fenro"); }
  std::string Display(const std::string& format) {
    std::string value = Tmux("display -p -t fenro '" + format + "'");
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }
  void Keys(const std::string& keys) { Tmux("send-keys -t fenro " + keys); }
  // Polls until `text` shows on the screen.
  bool WaitForText(const std::string& text, int timeoutMs = 10000) {
    for (int waited = 0;; waited += 50) {
      if (Screen().find(text) != std::string::npos) return true;
      if (waited >= timeoutMs) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

 private:
  std::string socket_;
};

class TerminalTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    char folder[] = "/tmp/fenro-tmux-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    root_ = folder;
  }
  void TearDown() override {
    if (!root_.empty()) rmdir(root_.c_str());
  }
  // After fenro ended: the shell behind it shows the terminal as fenro left it.
  void ExpectEndWithRestoredTerminal(TmuxSession& tmux, int status) {
    ASSERT_TRUE(tmux.WaitForText("fenro-ended-with ")) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitForText("fenro-ended-with " + std::to_string(status) + "\n", 0))
        << tmux.Screen();
    EXPECT_EQ(tmux.Display("#{alternate_on}"), "0");
    EXPECT_EQ(tmux.Display("#{cursor_flag}"), "1");
  }
  // From the editor: Quit, yes, no save; fenro ends with status 0 and the terminal restored.
  void QuitWithoutSaving(TmuxSession& tmux) {
    tmux.Keys("q");
    ASSERT_TRUE(tmux.WaitForText("EXIT  Editor ?")) << tmux.Screen();
    tmux.Keys("y");
    ASSERT_TRUE(tmux.WaitForText("Save Font ?")) << tmux.Screen();
    tmux.Keys("n");
    ExpectEndWithRestoredTerminal(tmux, 0);
  }
  std::string root_;
};

TEST_F(TerminalTmux, TitleScreenThenQuitEndsWithTheTerminalRestored) {
  TmuxSession tmux;
  tmux.StartFenro(root_);
  ASSERT_TRUE(tmux.WaitForText("FENRO Version 2.0 - Graphics Character Editor")) << tmux.Screen();
  const std::string screen = tmux.Screen();
  EXPECT_NE(screen.find("Press Any Key to Continue"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\u2591\u2591 \u250c\u2500"), std::string::npos) << screen;
  EXPECT_EQ(tmux.Display("#{alternate_on}"), "1");
  EXPECT_EQ(tmux.Display("#{cursor_x},#{cursor_y}"), "50,20");

  // A key leaves the title screen; in an empty folder the font prompt finds nothing, Esc leaves
  // it, and Quit asks its two questions.
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitForText("Enter Name of font")) << tmux.Screen();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitForText("Copy  Erase")) << tmux.Screen();
  QuitWithoutSaving(tmux);
}

TEST_F(TerminalTmux, SigtermRestoresTheTerminal) {
  TmuxSession tmux;
  tmux.StartFenro(root_);
  ASSERT_TRUE(tmux.WaitForText("Press Any Key to Continue")) << tmux.Screen();
  // The pane runs the shell; fenro is its child.
  const std::string fenroPid = RunCommand("pgrep -P " + tmux.Display("#{pane_pid}"));
  ASSERT_FALSE(fenroPid.empty());
  ASSERT_EQ(kill(std::stoi(fenroPid), SIGTERM), 0);
  ExpectEndWithRestoredTerminal(tmux, 128 + SIGTERM);
}

TEST_F(TerminalTmux, CtrlBackslashBreaksAtOnce) {
  TmuxSession tmux;
  tmux.StartFenro(root_);
  ASSERT_TRUE(tmux.WaitForText("Press Any Key to Continue")) << tmux.Screen();
  tmux.Keys("-H 1c");  // Ctrl-backslash
  ExpectEndWithRestoredTerminal(tmux, 130);
}

// The tmux server goes away with fenro's terminal, and fenro, in a session of its own, gets no
// SIGHUP: its reads end at once. It must end as a hang-up ends it, not wait for ever.
TEST_F(TerminalTmux, AnOrphanedSessionEndsAsAHangUp) {
  const std::string statusFile = root_ + "/status";
  {
    TmuxSession tmux;
    tmux.StartOrphanableFenro(root_, statusFile);
    ASSERT_TRUE(tmux.WaitForText("Press Any Key to Continue")) << tmux.Screen();
  }  // the server is killed here
  std::string status;
  for (int waited = 0; waited < 5000 && status.empty(); waited += 50) {
    std::ifstream in(statusFile);
    std::getline(in, status);
    if (status.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(status, std::to_string(128 + SIGHUP)) << "fenro did not end";
  unlink(statusFile.c_str());
}

// The rows of the screen, top to bottom.
std::vector<std::string> Rows(const std::string& screen) {
  std::vector<std::string> rows;
  std::size_t start = 0;
  for (std::size_t end; (end = screen.find('\n', start)) != std::string::npos; start = end + 1) {
    rows.push_back(screen.substr(start, end - start));
  }
  return rows;
}

TEST_F(TerminalTmux, ATerminalWithoutCursorAddressingEndsWithStatus2AndOneLine) {
  TmuxSession tmux;
  tmux.StartFenro(root_, "dumb");
  ASSERT_TRUE(tmux.WaitForText("fenro-ended-with ")) << tmux.Screen();
  std::vector<std::string> lines;
  for (const std::string& row : Rows(tmux.Screen())) {
    if (!row.empty()) lines.push_back(row);
  }
  ASSERT_EQ(lines.size(), 2u) << tmux.Screen();
  EXPECT_NE(lines[0].find("fenro: the terminal type \"dumb\" cannot place the cursor"),
            std::string::npos)
      << lines[0];
  EXPECT_EQ(lines[1], "fenro-ended-with 2");
}

// A VT100 moves the cursor down a row at a time, within the scrolling region ncurses set for the
// 24 rows of its terminfo entry; in 25 rows the last two must still be where they belong.
TEST_F(TerminalTmux, Vt100InEightyByTwentyFiveKeepsTheLastRows) {
  TmuxSession tmux;
  tmux.StartFenro(root_, "vt100");
  ASSERT_TRUE(tmux.WaitForText("Press Any Key to Continue")) << tmux.Screen();
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitForText("Enter Name of font")) << tmux.Screen();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitForText("F1-HELP")) << tmux.Screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // until the screen settles
  const std::vector<std::string> rows = Rows(tmux.Screen());
  ASSERT_EQ(rows.size(), 25u) << tmux.Screen();
  EXPECT_EQ(rows[23].rfind("  \u2514\u2500", 0), 0u) << "the grid's bottom border\n"
                                                     << tmux.Screen();
  EXPECT_EQ(rows[24].rfind(" Press:   F1-HELP", 0), 0u) << "the help row\n" << tmux.Screen();
  QuitWithoutSaving(tmux);
}

// Braille patterns with at least one dot (U+2801..U+28FF) in UTF-8 text.
int BrailleCharacters(const std::string& utf8) {
  int count = 0;
  for (std::size_t at = 0; at + 2 < utf8.size(); ++at) {
    const auto b0 = static_cast<unsigned char>(utf8[at]);
    const auto b1 = static_cast<unsigned char>(utf8[at + 1]);
    const auto b2 = static_cast<unsigned char>(utf8[at + 2]);
    if (b0 == 0xE2 && b1 >= 0xA0 && b1 <= 0xA3 && !(b1 == 0xA0 && b2 == 0x80)) ++count;
  }
  return count;
}

// tmux shows neither sixel nor kitty images and answers the device attributes without either,
// so the preview comes as braille.
TEST_F(TerminalTmux, PreviewShowsBrailleThenTheEditorAgain) {
  const std::string font = root_ + "/TEST.KDF";
  {
    // Every glyph a pattern of bars, so every key typed lights dots.
    std::ofstream out(font, std::ios::binary);
    for (int i = 0; i < 12288; ++i) out.put(static_cast<char>(i % 3 == 0 ? 0xFF : 0x18));
  }
  TmuxSession tmux;
  tmux.StartFenro(root_);
  ASSERT_TRUE(tmux.WaitForText("Press Any Key to Continue")) << tmux.Screen();
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitForText("TEST.KDF")) << tmux.Screen();
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitForText("Copy  Erase")) << tmux.Screen();
  EXPECT_EQ(BrailleCharacters(tmux.Screen()), 0);
  tmux.Keys("V");
  ASSERT_TRUE(tmux.WaitForText("Pick Color")) << tmux.Screen();
  tmux.Keys("1 4 Enter");
  bool braille = false;
  for (int waited = 0; waited < 10000 && !braille; waited += 50) {
    braille = BrailleCharacters(tmux.Screen()) > 0;
    if (!braille) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(braille) << tmux.Screen();
  const int beforeKey = BrailleCharacters(tmux.Screen());
  tmux.Keys("A");
  for (int waited = 0; waited < 10000; waited += 50) {
    if (BrailleCharacters(tmux.Screen()) > beforeKey) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_GT(BrailleCharacters(tmux.Screen()), beforeKey) << "the typed glyph shows";
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitForText("Copy  Erase")) << tmux.Screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // until the screen settles
  EXPECT_EQ(BrailleCharacters(tmux.Screen()), 0) << tmux.Screen();
  QuitWithoutSaving(tmux);
  unlink(font.c_str());
}

// tmux with its mouse on, as a person uses it: an inner tmux server runs fenro, and its client runs
// in a pane of the test's own server, where the test types the mouse's reports as a terminal
// sends them. The inner tmux hands them to fenro in the form fenro asked for, at the pane's cells.
class MouseInTmux {
 public:
  explicit MouseInTmux(const std::string& root, int columns = 80)
      : outer_("fenro-mouse-" + std::to_string(getpid())),
        inner_("fenro-mouse-in-" + std::to_string(getpid())),
        config_(root + "/.tmux.conf") {
    std::ofstream(config_) << "set -g mouse on\nset -g status off\n";
    const std::string fenro = "env TERM=tmux-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 " +
                              std::string(FENRO_BINARY) + " --root " + root;
    const std::string script = fenro + "; echo fenro-ended-with \\$?; exec sleep 60";
    const std::string size = "-x " + std::to_string(columns) + " -y 25 ";
    Inner("new-session -d -s fenro " + size + "\"sh -c '" + script + "'\"");
    Outer("new-session -d -s client " + size + "\"env TERM=xterm-256color tmux -L " + inner_ +
          " attach -t fenro\"");
  }
  ~MouseInTmux() {
    Outer("kill-server");
    Inner("kill-server");
    unlink(config_.c_str());
  }
  std::string Outer(const std::string& arguments) {
    return RunCommand("tmux -L " + outer_ + " -f /dev/null " + arguments + " 2>/dev/null");
  }
  std::string Inner(const std::string& arguments) {
    return RunCommand("tmux -L " + inner_ + " -f " + config_ + " " + arguments + " 2>/dev/null");
  }
  std::string Screen() { return Inner("capture-pane -p -t fenro"); }
  std::string Flags() {
    std::string value =
        Inner("display -p -t fenro '#{mouse_sgr_flag}#{mouse_button_flag}#{mouse_all_flag}'");
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }
  void Keys(const std::string& keys) { Outer("send-keys -t client " + keys); }
  // An SGR report of the main button (code 0, or 32 for a motion), at a 1-based terminal cell.
  void Mouse(int code, int column, int row, bool release = false) {
    const std::string report = "\033[<" + std::to_string(code) + ";" + std::to_string(column) +
                               ";" + std::to_string(row) + (release ? "m" : "M");
    Outer("send-keys -t client -l '" + report + "'");
  }
  bool WaitFor(const std::function<bool(const std::string&)>& done, int timeoutMs = 10000) {
    for (int waited = 0;; waited += 50) {
      if (done(Screen())) return true;
      if (waited >= timeoutMs) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  bool WaitForText(const std::string& text) {
    return WaitFor(
        [&](const std::string& screen) { return screen.find(text) != std::string::npos; });
  }

 private:
  std::string outer_;
  std::string inner_;
  std::string config_;
};

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string RightTrimmedLines(const std::string& text) {
  std::string lines;
  std::istringstream in(text);
  std::string line;
  for (int row = 0; row < 25 && std::getline(in, line); ++row) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines += line + "\n";
  }
  return lines;
}

std::string FileContents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A drag on the grid, a click on a code and clicks on the choices leave the screen and the font
// the same keys typed into a headless run leave; the mouse's modes are off once fenro has ended.
TEST_F(TerminalTmux, TheMouseTypesTheKeysAHandTypes) {
  MouseInTmux tmux(root_);
  ASSERT_TRUE(tmux.WaitForText("Press Any Key to Continue")) << tmux.Screen();
  EXPECT_EQ(tmux.Flags(), "110") << "presses, motion with a button held, in the SGR form";
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitForText("Enter Name of font")) << tmux.Screen();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitForText("Copy  Erase")) << tmux.Screen();
  // The code of "A", then a drag from dot (2, 2) along its row to dot (10, 2) in one report and
  // down a diagonal to dot (13, 5).
  tmux.Mouse(0, 44, 12);
  tmux.Mouse(0, 44, 12, true);
  ASSERT_TRUE(tmux.WaitForText("Char [ A ] Ascii [ 65]")) << tmux.Screen();
  tmux.Mouse(0, 6, 10);
  tmux.Mouse(32, 14, 10);
  tmux.Mouse(32, 17, 13);
  tmux.Mouse(0, 17, 13, true);
  ASSERT_TRUE(tmux.WaitFor([](const std::string& screen) {
    return screen.find("\u2502             \u2592") != std::string::npos;
  })) << tmux.Screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // until the screen settles
  const std::string drawn = tmux.Screen();

  // Quit with a click on Yes, save with a click on Yes, and a name typed.
  tmux.Keys("q");
  ASSERT_TRUE(tmux.WaitForText("EXIT  Editor ?")) << tmux.Screen();
  tmux.Mouse(0, 34, 13);
  ASSERT_TRUE(tmux.WaitForText("Save Font ?")) << tmux.Screen();
  tmux.Mouse(0, 36, 13);
  ASSERT_TRUE(tmux.WaitForText("Enter Name of font")) << tmux.Screen();
  tmux.Keys("D R A W N Enter");
  ASSERT_TRUE(tmux.WaitForText("fenro-ended-with 0")) << tmux.Screen();
  EXPECT_EQ(tmux.Flags(), "000") << "the mouse's modes are off again";

  // The same keys, typed.
  char folder[] = "/tmp/fenro-keys-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string keysRoot = folder;
  std::ofstream(keysRoot + "/keys") << "x<Esc><Down><Down><Down><Down><Tab><PgDn><PgDn><Space>"
                                    << "<Right><Space><Right><Space><Right><Space><Right><Space>"
                                    << "<Right><Space><Right><Space><Right><Space><Right><Space>"
                                    << "<PgDn><Space><PgDn><Space><PgDn><Space><Dump>"
                                    << "QYYDRAWN<Enter>";
  EXPECT_EQ(std::system(("cd " + keysRoot + " && " + std::string(FENRO_BINARY) +
                         " --root . --keys keys --dump dump >/dev/null 2>&1")
                            .c_str()),
            0);
  const std::vector<std::string> dump = SplitLines(FileContents(keysRoot + "/dump"));
  std::string typed;
  for (std::size_t row = 2; row < 27 && row < dump.size(); ++row) typed += dump[row] + "\n";
  // The dump names code 255 by its picture, a no-break space; the terminal shows it as a blank.
  for (std::size_t at; (at = typed.find("\u00a0")) != std::string::npos;) typed.replace(at, 2, " ");
  const std::vector<std::string> drawnLines = SplitLines(RightTrimmedLines(drawn));
  const std::vector<std::string> typedLines = SplitLines(RightTrimmedLines(typed));
  ASSERT_EQ(drawnLines.size(), typedLines.size());
  for (std::size_t row = 0; row < drawnLines.size(); ++row) {
    EXPECT_EQ(drawnLines[row], typedLines[row]) << "row " << row;
  }
  const std::string saved = FileContents(root_ + "/DRAWN.KDF");
  EXPECT_EQ(saved.size(), 12288u);
  EXPECT_TRUE(saved == FileContents(keysRoot + "/DRAWN.KDF")) << "the fonts differ";
  for (const char* name : {"/keys", "/dump", "/DRAWN.KDF"}) unlink((keysRoot + name).c_str());
  rmdir(keysRoot.c_str());
  unlink((root_ + "/DRAWN.KDF").c_str());
}

// In a terminal 400 columns wide the screen is centred at column 160: the table's right half lies
// past column 223, where only the SGR form of the reports reaches.
TEST_F(TerminalTmux, TheMouseReachesPastColumn223) {
  MouseInTmux tmux(root_, 400);
  ASSERT_TRUE(tmux.WaitForText("Press Any Key to Continue")) << tmux.Screen();
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitForText("Enter Name of font")) << tmux.Screen();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitForText("Copy  Erase")) << tmux.Screen();
  // The code of "L": the screen's column 65, the terminal's 226 counted from 1.
  tmux.Mouse(0, 160 + 65 + 1, 12);
  tmux.Mouse(0, 160 + 65 + 1, 12, true);
  EXPECT_TRUE(tmux.WaitForText("Char [ L ] Ascii [ 76]")) << tmux.Screen();
  tmux.Keys("q");
  ASSERT_TRUE(tmux.WaitForText("EXIT  Editor ?")) << tmux.Screen();
  tmux.Keys("y");
  ASSERT_TRUE(tmux.WaitForText("Save Font ?")) << tmux.Screen();
  tmux.Keys("n");
  EXPECT_TRUE(tmux.WaitForText("fenro-ended-with 0")) << tmux.Screen();
}

}  // namespace
