/*
 * Shows a list of names as pages of a four-column grid and moves a highlight over it until a key
 * ends the choice. PickName fixes the geometry in a Picker once; after that only pageStart
 * changes, and DrawPage and DrawEntry place entries by it. Entry numbers count from 1 throughout,
 * and the result is such a number or a negative code.
 */
#include "dialogs/file_picker.h"

#include <algorithm>

#include "screen/console.h"
#include "screen/keys.h"
#include "screen/screen_writer.h"
#include "settings/settings.h"

namespace fenro {

namespace {

constexpr int kColumns = 4;
constexpr int kFirstEntryColumn = 12;
constexpr int kColumnStep = 15;
constexpr int kFieldWidth = 12;
constexpr int kTitleRow = 6;
constexpr int kFrameTop = 7;
constexpr int kFirstEntryRow = 8;
constexpr int kLowestFrameBottom = 20;
constexpr int kFrameLeft = 10;
constexpr int kFrameRight = 70;
constexpr int kTitleWidth = 54;
constexpr int kCountWidth = 7;
constexpr int kHintWidth = 60;
constexpr int16_t kResultEsc = -2;
constexpr int16_t kResultOtherKey = -1;

// What the picker shows: the list, the page geometry and the page on screen.
struct Picker {
  const std::array<uint8_t, 2600>& list;
  int count;
  const std::string& title;
  int lastRow;
  int pageSize;
  int pageStart = 0;
};

// Entry i is a length byte followed by its characters; the length is capped so that an oversized
// one cannot run into the next entry.
std::string EntryText(const Picker& picker, int i) {
  const std::size_t at = kNameEntryBytes * static_cast<std::size_t>(i - 1);
  const std::size_t length = std::min<std::size_t>(picker.list[at], kNameEntryBytes - 1);
  return std::string(reinterpret_cast<const char*>(&picker.list[at + 1]), length);
}

// Writes entry i in the current attribute and puts the console cursor on its first cell.
void DrawEntry(const Picker& picker, int i) {
  // Cells fill row by row: on the first page entry 7 gives k = 6, so column 12 + 15 * 2 = 42 and
  // row 8 + 1 = 9.
  const int k = i - 1 - picker.pageStart;
  const int x = kFirstEntryColumn + kColumnStep * (k % kColumns);
  const int y = kFirstEntryRow + k / kColumns;
  WriteAt(FitText(EntryText(picker, i), kFieldWidth), x, y);
  ConsoleGoto(x + 1, y + 1);
}

void DrawPage(const Picker& picker) {
  UseInverseAttr();
  DrawBox(kFrameLeft, kFrameTop, kFrameRight, picker.lastRow);
  WriteAt(FitText(picker.title, kTitleWidth) +
              FitText("#" + NumberText(static_cast<int16_t>(picker.count)), kCountWidth),
          kFrameLeft, kTitleRow);
  WriteAt(FitText("  To select file, highlight name and press ENTER", kHintWidth), kFrameLeft,
          picker.lastRow + 1);
  const int last = std::min(picker.pageStart + picker.pageSize, picker.count);
  for (int i = picker.pageStart + 1; i <= last; ++i) DrawEntry(picker, i);
}

}  // namespace

int16_t PickName(const std::array<uint8_t, 2600>& list, int16_t count, const std::string& title) {
  if (count <= 0) return kResultOtherKey;
  // The list holds 200 entries at most; a larger count would show bytes beyond it.
  const int shown = std::min<int>(count, static_cast<int>(kNameListEntries));
  // The frame shrinks to fit: 5 names give bottom row 10 and a page of 8, while 45 or more stop at
  // row 20 with 48 a page.
  const int lastRow = std::min((shown - 1) / kColumns + 9, kLowestFrameBottom);
  Picker picker{list, shown, title, lastRow, (lastRow - kFirstEntryRow) * kColumns};

  int sel = 1;
  int previous = 0;  // the entry drawn highlighted, 0 when the page drawing replaced it
  DrawPage(picker);
  ShowNormalCursor();
  for (;;) {
    if (sel <= picker.pageStart || sel > picker.pageStart + picker.pageSize) {
      // Rounds down to a page boundary: with 48 a page, entry 50 gives 48, so the page starts at
      // entry 49.
      picker.pageStart = (sel - 1) / picker.pageSize * picker.pageSize;
      DrawPage(picker);
      previous = 0;
    }
    UseInverseAttr();
    // The old entry is drawn first, so the cursor ends on the new one and the highlight survives
    // when both are the same.
    if (previous != 0) DrawEntry(picker, previous);
    UseNormalAttr();
    DrawEntry(picker, sel);
    previous = sel;

    GetKey(LastKey);
    switch (LastKey) {
      case KeyRight:
      case KeySpace:
        ++sel;
        break;
      case KeyLeft:
        --sel;
        break;
      case KeyDown:
        sel += kColumns;
        break;
      case KeyUp:
        sel -= kColumns;
        break;
      case KeyPgDn:
        sel += picker.pageSize;
        break;
      case KeyPgUp:
        sel -= picker.pageSize;
        break;
      case KeyHome:
        sel = 1;
        break;
      case KeyEnd:
        sel = picker.count;
        break;
      case KeyEnter:
        return static_cast<int16_t>(sel);
      case KeyEsc:
        return kResultEsc;
      default:
        return kResultOtherKey;
    }
    // Overshooting wraps to the opposite end: Down from 199 of 200 gives 203, then 1.
    if (sel > picker.count) {
      sel = 1;
    } else if (sel < 1) {
      sel = picker.count;
    }
  }
}

}  // namespace fenro
