#include "host/terminal/text_presenter.h"

#include "host/libraries/curses.h"

#include <cstring>

#include "host/codepage/screen_characters.h"

namespace host {

void TextPresenter::Start(ColourDepth depth) {
  depth_ = depth;
  pairs_.fill(0);
  nextPair_ = 1;
  valid_ = false;
  // ncurses ends every update in pair 0 and puts the colours back to it before each cursor move,
  // so cells in pair 0's own colours (light grey on black, the PC's normal text) cost no colour
  // changes at all. Any other pair would be set and reset around every cell that changes.
  pairZeroForeground_ = -1;
  pairZeroBackground_ = -1;
  if (depth != ColourDepth::None) {
    short foreground = -1;
    short background = -1;
    if (pair_content(0, &foreground, &background) != ERR) {
      pairZeroForeground_ = foreground;
      pairZeroBackground_ = background;
    }
  }
}

short TextPresenter::PairFor(int foreground, int background) {
  if (foreground == pairZeroForeground_ && background == pairZeroBackground_) return 0;
  short& pair = pairs_[foreground * 8 + background];
  if (pair == 0) {
    if (nextPair_ < COLOR_PAIRS) {
      pair = nextPair_++;
      init_pair(pair, static_cast<short>(foreground), static_cast<short>(background));
    } else {
      return 0;  // a terminal with very few pairs: the default colours
    }
  }
  return pair;
}

int TextPresenter::Draw(const pc::Machine& machine, int originColumn, int originRow,
                        int visibleRows) {
  if (machine.GetAdapter() != adapter_) {
    adapter_ = machine.GetAdapter();
    valid_ = false;
  }
  if (&machine != drawnMachine_ || machine.DisplayGeneration() < drawnGeneration_) valid_ = false;
  int drawn = 0;
  // The ncurses cell that shows a code with an attribute.
  const auto makeCell = [this](uint8_t code, uint8_t attribute, cchar_t& cell) {
    const CellStyle style = StyleForAttribute(attribute, adapter_, depth_);
    attr_t attrs = A_NORMAL;
    if (style.bold) attrs |= A_BOLD;
    if (style.blink) attrs |= A_BLINK;
    if (style.reverse) attrs |= A_REVERSE;
    if (style.underline) attrs |= A_UNDERLINE;
    const short pair = style.foreground >= 0 ? PairFor(style.foreground, style.background) : 0;
    // Code page 437's 00h and FFh are blanks on the PC screen (U+0000 and the no-break space); so
    // is any character that must not show.
    char32_t picture = ScreenCharacter(*page_, code);
    if (picture == U'\0' || picture == U'\u00A0' || style.invisible) picture = U' ';
    const wchar_t text[2] = {static_cast<wchar_t>(picture), L'\0'};
    setcchar(&cell, text, attrs, pair, nullptr);
  };
  // The display memory begins at the mono segment; a row is 160 bytes, character then attribute
  // for each cell. Rows that did not change (nearly all, after a key) are passed over whole:
  // those no write reached without a look at their memory, which after a key is most of what
  // a present would touch.
  constexpr std::size_t kRowBytes = pc::kTextColumns * 2;
  const uint8_t* text = machine.Memory().data() +
                        static_cast<std::size_t>(machine.TextSegment() - pc::kMonoSegment) * 16;
  for (int row = 0; row < visibleRows; ++row) {
    if (valid_ && machine.TextRowGeneration(row) <= drawnGeneration_) continue;
    const uint8_t* now = text + static_cast<std::size_t>(row) * kRowBytes;
    uint8_t* shownRow = shown_.data() + static_cast<std::size_t>(row) * kRowBytes;
    if (valid_ && std::memcmp(now, shownRow, kRowBytes) == 0) continue;
    // Each run of changed cells goes to ncurses in one call.
    const auto unchanged = [&](int column) {
      return valid_ && shownRow[column * 2] == now[column * 2] &&
             shownRow[column * 2 + 1] == now[column * 2 + 1];
    };
    for (int column = 0; column < pc::kTextColumns;) {
      if (unchanged(column)) {
        ++column;
        continue;
      }
      std::array<cchar_t, pc::kTextColumns> run;
      const int first = column;
      int length = 0;
      for (; column < pc::kTextColumns && !unchanged(column); ++column) {
        shownRow[column * 2] = now[column * 2];
        shownRow[column * 2 + 1] = now[column * 2 + 1];
        makeCell(now[column * 2], now[column * 2 + 1], run[static_cast<std::size_t>(length++)]);
      }
      // Put in place as they are: the cursor is placed after the draw, and cells need none of
      // wadd_wch's handling of control characters and line ends (less work on every key).
      mvadd_wchnstr(originRow + row, originColumn + first, run.data(), length);
      drawn += length;
    }
  }
  valid_ = true;
  drawnMachine_ = &machine;
  drawnGeneration_ = machine.DisplayGeneration();
  return drawn;
}

}  // namespace host
