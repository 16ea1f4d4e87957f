// Pictures through the real terminal front-end over pipes: the protocol the probe picks from
// scripted replies, the bytes each protocol sends for the preview's picture and its changes, and
// nothing of the picture left once the display is text again.
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/terminal/graphics_probe.h"
#include "host/terminal/terminal_test_support.h"

namespace host {
namespace {

// A glyph-sized mark: a 24 x 16 box outline with a diagonal, drawn with the BIOS write dot.
void DrawMark(pc::Machine& machine, int left, int top) {
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 24; ++x) {
      const bool edge = y == 0 || y == 15 || x == 0 || x == 23 || x == y + 4;
      if (edge) machine.WriteDot(left + x, top + y, 1);
    }
  }
}

void ShowMarks(pc::Machine& machine, int count) {
  machine.SetVideoMode(6);
  machine.SetBackgroundColour(14);
  for (int k = 0; k < count; ++k) DrawMark(machine, 24 * (k % 26), 16 + 16 * (k / 26));
}

// Answers the probe as a terminal would: once the device-attributes query has reached the
// terminal, the scripted reply comes back on the input (keys typed meanwhile may be part of it).
class ScriptedTerminal {
 public:
  ScriptedTerminal(TerminalUnderTest& terminal, std::string reply)
      : reply_(std::move(reply)), thread_([this, &terminal] { Answer(terminal); }) {}
  ~ScriptedTerminal() {
    stop_ = true;
    thread_.join();
  }

 private:
  void Answer(TerminalUnderTest& terminal) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!stop_ && std::chrono::steady_clock::now() < end) {
      if (terminal.SentSoFar().find(kDeviceAttributesQuery) != std::string::npos) {
        if (!reply_.empty()) terminal.Type(reply_);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  std::string reply_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The reads queued in the machine, without waiting for more.
std::vector<int> QueuedReads(pc::Machine& machine) {
  std::vector<int> reads;
  while (machine.KeyWaiting()) reads.push_back(machine.ReadKey());
  return reads;
}

bool HasBraille(const std::string& utf8) {
  // U+2801..U+28FF in UTF-8: E2 A0 81 .. E2 A3 BF.
  for (std::size_t at = 0; at + 2 < utf8.size(); ++at) {
    const auto b0 = static_cast<unsigned char>(utf8[at]);
    const auto b1 = static_cast<unsigned char>(utf8[at + 1]);
    const auto b2 = static_cast<unsigned char>(utf8[at + 2]);
    if (b0 == 0xE2 && b1 >= 0xA0 && b1 <= 0xA3 && !(b1 == 0xA0 && b2 == 0x80)) return true;
  }
  return false;
}

int BrailleCellsShown() {
  int count = 0;
  for (int row = 0; row < LINES; ++row) {
    for (int column = 0; column < COLS; ++column) {
      const wchar_t ch = TerminalUnderTest::ShownAt(row, column);
      if (ch > L'\u2800' && ch <= L'\u28FF') ++count;
    }
  }
  return count;
}

TerminalSetup Forced(GraphicsChoice choice) {
  TerminalSetup setup;
  setup.options.graphics = choice;
  return setup;
}

struct ProbeCase {
  const char* name;
  GraphicsChoice choice;
  std::string reply;  // what the terminal sends after the query, typed keys among it
  GraphicsProtocol expected;
  std::vector<int> reads;  // after the key "1" typed before the picture
  int cellWidth, cellHeight;
};

class GraphicsProbeChoice : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(GraphicsProbeChoice, PicksTheProtocolAndKeepsTypedKeys) {
  const ProbeCase& c = GetParam();
  TerminalUnderTest terminal(Forced(c.choice));
  terminal.front().Present(terminal.machine());
  terminal.Type("1");  // typed before the picture: read by ncurses, ahead of the rest
  ShowMarks(terminal.machine(), 3);
  {
    ScriptedTerminal answers(terminal, c.reply);
    terminal.front().Present(terminal.machine());
  }
  EXPECT_EQ(terminal.front().Graphics(), c.expected);
  EXPECT_EQ(terminal.front().GraphicsAnswers().cellWidth, c.cellWidth);
  EXPECT_EQ(terminal.front().GraphicsAnswers().cellHeight, c.cellHeight);
  std::vector<int> expected = {'1'};
  expected.insert(expected.end(), c.reads.begin(), c.reads.end());
  EXPECT_EQ(QueuedReads(terminal.machine()), expected);
}

const std::string kKittyOk = "\x1b_Gi=31;OK\x1b\\";
const std::string kCellSize = "\x1b[6;16;8t";
const std::string kUp = "\x1b[A";

INSTANTIATE_TEST_SUITE_P(Replies, GraphicsProbeChoice,
                         ::testing::Values(ProbeCase{"KittyOkBeforeDeviceAttributes",
                                                     GraphicsChoice::Auto,
                                                     "a" + kKittyOk + "b" + kCellSize +
                                                         "\x1b[?62;4;22c" + "c",
                                                     GraphicsProtocol::Kitty,
                                                     {'a', 'b', 'c'},
                                                     8,
                                                     16},
                                           ProbeCase{"DeviceAttributesWithSixel",
                                                     GraphicsChoice::Auto,
                                                     kUp + "\x1b[?62;4;22c",
                                                     GraphicsProtocol::Sixel,
                                                     {0, 72},
                                                     0,
                                                     0},
                                           ProbeCase{"DeviceAttributesWithoutGraphics",
                                                     GraphicsChoice::Auto,
                                                     "\x1b[?1;2c"
                                                     "\x1bq",
                                                     GraphicsProtocol::Text,
                                                     {0, 16},
                                                     0,
                                                     0},
                                           ProbeCase{"KittyOkAfterDeviceAttributesIsLate",
                                                     GraphicsChoice::Auto,
                                                     "\x1b[?1;2c" + kKittyOk,
                                                     GraphicsProtocol::Text,
                                                     {},
                                                     0,
                                                     0},
                                           ProbeCase{"NoAnswerAtAll",
                                                     GraphicsChoice::Auto,
                                                     "x" + kUp + "y",
                                                     GraphicsProtocol::Text,
                                                     {'x', 0, 72, 'y'},
                                                     0,
                                                     0},
                                           ProbeCase{"SixelForcedTakesTheCellSize",
                                                     GraphicsChoice::Sixel,
                                                     "\x1b[6;20;10t\x1b[?1;2c",
                                                     GraphicsProtocol::Sixel,
                                                     {},
                                                     10,
                                                     20}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GraphicsProbeSkipped, KittyAndTextByOptionAskNothing) {
  for (GraphicsChoice choice : {GraphicsChoice::Kitty, GraphicsChoice::Text}) {
    TerminalUnderTest terminal(Forced(choice));
    ShowMarks(terminal.machine(), 1);
    terminal.front().Present(terminal.machine());
    EXPECT_EQ(terminal.NewOutput().find(kDeviceAttributesQuery), std::string::npos);
  }
}

// Answers every device-attributes query that reaches the terminal with the next scripted reply,
// as a terminal answers the probe and then the sixel placement checks.
class SequencedTerminal {
 public:
  SequencedTerminal(TerminalUnderTest& terminal, std::vector<std::string> replies)
      : replies_(std::move(replies)), thread_([this, &terminal] { Answer(terminal); }) {}
  ~SequencedTerminal() {
    stop_ = true;
    thread_.join();
  }

 private:
  void Answer(TerminalUnderTest& terminal) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::size_t answered = 0;
    while (!stop_ && answered < replies_.size() && std::chrono::steady_clock::now() < end) {
      const std::string sent = terminal.SentSoFar();
      std::size_t queries = 0;
      for (std::size_t at = sent.find(kDeviceAttributesQuery); at != std::string::npos;
           at = sent.find(kDeviceAttributesQuery, at + 1)) {
        ++queries;
      }
      if (queries > answered) terminal.Type(replies_[answered++]);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  std::vector<std::string> replies_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Sixel images must go at the cursor: the placement check tries DECSDM reset, then set, with an
// image that draws nothing, and the picture follows the state after which the cursor moved.
TEST(GraphicsSixelPlacement, PictureUsesTheModeAfterWhichTheCursorMoved) {
  const std::string sixel = "\x1b[?62;4c";
  struct Case {
    const char* name;
    std::vector<std::string> replies;
    std::string mode;
    int checks;
  };
  for (const Case& c :
       {Case{"reset places at the cursor", {sixel, "\x1b[3;1R" + sixel}, "l", 1},
        Case{"the states swapped", {sixel, "\x1b[1;1R" + sixel, "\x1b[3;1R" + sixel}, "h", 2},
        Case{
            "the cursor never moves", {sixel, "\x1b[1;1R" + sixel, "\x1b[1;1R" + sixel}, "l", 2}}) {
    TerminalUnderTest terminal(Forced(GraphicsChoice::Auto));
    terminal.front().Present(terminal.machine());
    terminal.Type("1");
    ShowMarks(terminal.machine(), 3);
    {
      SequencedTerminal answers(terminal, c.replies);
      terminal.front().Present(terminal.machine());
    }
    EXPECT_EQ(terminal.front().Graphics(), GraphicsProtocol::Sixel) << c.name;
    const std::string sent = terminal.NewOutput();
    std::size_t checks = 0;
    for (std::size_t at = sent.find("\x1b[1;1H\x1bP0;1;0q\"1;1;1;"); at != std::string::npos;
         at = sent.find("\x1b[1;1H\x1bP0;1;0q\"1;1;1;", at + 1)) {
      ++checks;
    }
    EXPECT_EQ(checks, static_cast<std::size_t>(c.checks)) << c.name;
    const std::size_t picture = sent.rfind(
        "\x1b"
        "7\x1b[r");
    ASSERT_NE(picture, std::string::npos) << c.name;
    EXPECT_EQ(sent.substr(picture - 6, 6), "\x1b[?80" + c.mode) << c.name;
    EXPECT_EQ(QueuedReads(terminal.machine()), std::vector<int>{'1'}) << c.name;
  }
}

// xterm answers no cell-size query by default; its window size in pixels (80 x 25 cells of 6 x 13
// and a border of 2) gives the cells, so the picture is 480 pixels wide and stops a band short of
// the last line: 24 rows of 13 pixels less 5.
TEST(GraphicsSixelPlacement, CellSizeFromTheWindowsPixels) {
  TerminalSetup setup = Forced(GraphicsChoice::Sixel);
  setup.pixelWidth = 484;
  setup.pixelHeight = 329;
  TerminalUnderTest terminal(setup);
  terminal.front().Present(terminal.machine());
  ShowMarks(terminal.machine(), 3);
  terminal.front().Present(terminal.machine());
  const std::string sent = terminal.NewOutput();
  EXPECT_NE(sent.find("\x1bP0;1;0q\"1;1;480;307#"), std::string::npos);
}

struct ModeCase {
  const char* name;
  GraphicsChoice choice;
};

class GraphicsModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(GraphicsModes, PictureThenBackToTextLeavesNothing) {
  TerminalUnderTest terminal(Forced(GetParam().choice));
  terminal.front().Present(terminal.machine());
  terminal.NewOutput();
  ShowMarks(terminal.machine(), 5);
  terminal.front().Present(terminal.machine());
  const std::string picture = terminal.NewOutput();
  switch (GetParam().choice) {
    case GraphicsChoice::Sixel:
      // No cell size was told: 10 x 20 pixel cells, and the image stops a sixel band short of
      // the last line of this 25-line terminal so that it does not scroll the screen.
      EXPECT_NE(picture.find("\x1bP0;1;0q\"1;1;800;475#0;2;0;0;0#1;2;100;100;33"),
                std::string::npos);
      break;
    case GraphicsChoice::Kitty:
      EXPECT_NE(picture.find("\x1b_Ga=T,q=2,C=1,i=7201,f=100,s=640,v=200,c=80,r=25"),
                std::string::npos);
      break;
    default:
      EXPECT_TRUE(HasBraille(picture));
      EXPECT_GT(BrailleCellsShown(), 0);
      break;
  }

  // Back to text, as the preview ends: every cell is painted again after a clear.
  terminal.machine().SetVideoMode(3);
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) terminal.PutCell(column, row, 'E', 0x1F);
  }
  terminal.front().Present(terminal.machine());
  const std::string text = terminal.NewOutput();
  EXPECT_NE(text.find("\x1b[H\x1b[2J"), std::string::npos) << "the screen is cleared";
  EXPECT_EQ(terminal.front().CellsDrawnLastPresent(), 2000);
  EXPECT_EQ(BrailleCellsShown(), 0);
  const bool deleted = text.find("\x1b_Ga=d,d=I,q=2,i=7201\x1b\\") != std::string::npos;
  EXPECT_EQ(deleted, GetParam().choice == GraphicsChoice::Kitty);
  EXPECT_EQ(text.find("\x1bP"), std::string::npos);
}

TEST_P(GraphicsModes, OneMoreGlyphSendsOnlyTheChange) {
  TerminalUnderTest terminal(Forced(GetParam().choice));
  ShowMarks(terminal.machine(), 60);
  terminal.front().Present(terminal.machine());
  const std::string first = terminal.NewOutput();
  DrawMark(terminal.machine(), 24 * 10, 16 + 16 * 3);
  terminal.front().Present(terminal.machine());
  const std::string second = terminal.NewOutput();
  ASSERT_FALSE(second.empty());
  switch (GetParam().choice) {
    case GraphicsChoice::Sixel:
      // One patch of the cells under the new mark.
      EXPECT_LT(second.size() * 10, first.size()) << first.size() << " then " << second.size();
      EXPECT_EQ(second.find("\"1;1;800;"), std::string::npos) << "not the whole picture";
      break;
    case GraphicsChoice::Kitty:
      // The shown image's frame edited under the new mark, then shown again.
      EXPECT_NE(second.find("a=f,r=1,X=1,q=2,i=7201"), std::string::npos);
      EXPECT_EQ(second.find("a=T"), std::string::npos) << "not the whole picture";
      EXPECT_LT(second.size(), 400u) << first.size() << " then " << second.size();
      break;
    default:
      // ncurses sends only the cells that changed.
      EXPECT_LT(second.size() * 10, first.size()) << first.size() << " then " << second.size();
      break;
  }
  // Nothing changed: nothing sent.
  terminal.front().Present(terminal.machine());
  EXPECT_EQ(terminal.NewOutput().size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Protocols, GraphicsModes,
                         ::testing::Values(ModeCase{"Sixel", GraphicsChoice::Sixel},
                                           ModeCase{"Kitty", GraphicsChoice::Kitty},
                                           ModeCase{"Text", GraphicsChoice::Text}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GraphicsText, BrailleFillsALargerTerminalInThePcProportions) {
  TerminalSetup setup = Forced(GraphicsChoice::Text);
  setup.columns = 200;
  setup.rows = 60;
  TerminalUnderTest terminal(setup);
  terminal.machine().SetVideoMode(6);
  terminal.machine().SetBackgroundColour(15);
  terminal.machine().WriteDot(0, 0, 1);
  terminal.machine().WriteDot(639, 199, 1);
  terminal.front().Present(terminal.machine());
  // 2.4 times the 80 x 25 cells: 192 x 60, centred. 200 rows over 240 braille rows: the top
  // dot covers the first two.
  EXPECT_EQ(TerminalUnderTest::ShownAt(0, 4), L'\u2803');
  EXPECT_EQ(TerminalUnderTest::ShownAt(59, 195), L'\u2880');
  EXPECT_EQ(BrailleCellsShown(), 2);
}

}  // namespace
}  // namespace host
