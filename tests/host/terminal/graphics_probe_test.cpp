/*
 * Checks the parser that sorts a terminal's input into replies to the graphics query and keys the
 * user typed meanwhile. Bytes go in through `Feed` in pieces of any length, and the device
 * attributes reply completes the probe. `Support` then tells what was learnt, while `TakeTyped`
 * hands over the remaining bytes in order and empties its store.
 */
#include "host/terminal/graphics_probe.h"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

const std::string kKittyOk = "\x1b_Gi=31;OK\x1b\\";
// The height comes before the width: this reply means cells 10 wide and 20 high.
const std::string kCellSize = "\x1b[6;20;10t";
// Parameter 4 among the attributes is what announces sixel support.
const std::string kDaWithSixel = "\x1b[?62;4;6;22c";

struct ReplyCase {
  const char* name;
  std::string replies;
  bool sixel, kitty;
  int cellWidth, cellHeight;
};

// Each row ends with the device attributes, since without them the probe would not complete. The
// last row has the digit 4 only inside 64 and 14, so parameters must be compared whole.
const ReplyCase kReplies[] = {
    {"kitty", kKittyOk + kCellSize + "\x1b[?62;22c", false, true, 10, 20},
    {"sixel", "\x1b[6;16;8t" + kDaWithSixel, true, false, 8, 16},
    {"both", kKittyOk + kCellSize + kDaWithSixel, true, true, 10, 20},
    {"neither", std::string("\x1b[?1;2c"), false, false, 0, 0},
    {"kitty error", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62;c", false, false, 0, 0},
    {"other image's OK", "\x1b_Gi=7;OK\x1b\\\x1b[?62;c", false, false, 0, 0},
    {"a 4 that is not a parameter", std::string("\x1b[?64;14c"), false, false, 0, 0},
};

void ExpectSupport(const GraphicsProbe& probe, const ReplyCase& c, const std::string& how) {
  EXPECT_TRUE(probe.Complete()) << c.name << how;
  EXPECT_EQ(probe.Support().sixel, c.sixel) << c.name << how;
  EXPECT_EQ(probe.Support().kitty, c.kitty) << c.name << how;
  EXPECT_EQ(probe.Support().cellWidth, c.cellWidth) << c.name << how;
  EXPECT_EQ(probe.Support().cellHeight, c.cellHeight) << c.name << how;
}

TEST(GraphicsProbeTest, RepliesSplitAtEveryByte) {
  for (const ReplyCase& c : kReplies) {
    for (std::size_t split = 0; split <= c.replies.size(); ++split) {
      GraphicsProbe probe;
      probe.Feed(c.replies.substr(0, split));
      // The probe may be complete after the first piece only if that piece was the whole string.
      EXPECT_FALSE(probe.Complete() && split < c.replies.size()) << c.name << " at " << split;
      probe.Feed(c.replies.substr(split));
      ExpectSupport(probe, c, " split at " + std::to_string(split));
      // Passing true also gives up an unfinished sequence, so an empty result proves that no reply
      // byte was held back or taken for a key.
      EXPECT_EQ(probe.TakeTyped(true), "") << c.name;
    }
    GraphicsProbe bytewise;
    for (char ch : c.replies) bytewise.Feed(std::string(1, ch));
    ExpectSupport(bytewise, c, " byte by byte");
  }
}

TEST(GraphicsProbeTest, KeysTypedDuringTheProbeAreKeptInOrder) {
  GraphicsProbe probe;
  probe.Feed("ab");
  probe.Feed(kKittyOk.substr(0, 5));
  probe.Feed(kKittyOk.substr(5) + "\x1b[A" + "c");  // an arrow key between two replies
  // Esc x has the form of an Alt key and must stay whole between two replies. The d comes after
  // the attributes, when the probe is already complete, and is still kept.
  probe.Feed(kCellSize + "\x1bx" + kDaWithSixel + "d");
  EXPECT_TRUE(probe.Complete());
  EXPECT_TRUE(probe.Support().kitty);
  EXPECT_TRUE(probe.Support().sixel);
  EXPECT_EQ(probe.TakeTyped(), "ab\x1b[Ac\x1bxd");
  EXPECT_EQ(probe.TakeTyped(), "");
}

// The sixel placement check reads where the cursor went after an image: a cursor position
// report before the device attributes. Keys typed around it stay keys.
TEST(GraphicsProbeTest, CursorReportGivesTheRow) {
  GraphicsProbe probe;
  // The report names row 3, column 1. The sequence ending in B after it is a cursor key, so it
  // must come out with the typed bytes.
  probe.Feed("a\x1b[3;1R\x1b[Bb" + kDaWithSixel);
  EXPECT_TRUE(probe.Complete());
  EXPECT_EQ(probe.ReportedRow(), 3);
  EXPECT_EQ(probe.TakeTyped(), "a\x1b[Bb");
  GraphicsProbe none;
  none.Feed(kDaWithSixel);
  // Zero means that no report came; reported rows count from 1.
  EXPECT_EQ(none.ReportedRow(), 0);
}

TEST(GraphicsProbeTest, KittyReplyAfterTheAttributesDoesNotCount) {
  GraphicsProbe probe;
  probe.Feed("\x1b[?62c" + kKittyOk);
  EXPECT_TRUE(probe.Complete());
  EXPECT_FALSE(probe.Support().kitty);
  EXPECT_EQ(probe.TakeTyped(), "") << "the late reply is still no key";
}

TEST(GraphicsProbeTest, UnfinishedSequenceIsTypedWhenTheProbeEnds) {
  GraphicsProbe probe;
  probe.Feed("\x1b");
  EXPECT_EQ(probe.TakeTyped(), "") << "may still become a reply";
  EXPECT_EQ(probe.TakeTyped(true), "\x1b") << "a lone Esc the user pressed";
  EXPECT_FALSE(probe.Complete());
}

TEST(GraphicsProbeTest, QueryAsksKittyThenCellSizeThenAttributes) {
  // The attributes are asked for last because their reply ends the probe, so the other answers
  // must come before it. The id 31 is the one the kitty reply must carry to count.
  EXPECT_EQ(GraphicsProbeQuery(), "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[16t\x1b[c");
}

}  // namespace
}  // namespace host
