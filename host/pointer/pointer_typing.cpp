#include "host/pointer/pointer_typing.h"

#include <algorithm>

#include "host/pointer/dot_line.h"
#include "screen/keys.h"

namespace host {
namespace {

using Kind = ScriptEvent::Kind;

// A key of the program's key codes as the keyboard sends it: the extended key whose scan code the
// key reader translates into it.
ScriptEvent ExtendedKey(uint8_t keyCode) {
  const auto at = std::find(fenro::KeyCodes.begin(), fenro::KeyCodes.end(), keyCode);
  return ScriptEvent{Kind::Extended,
                     fenro::ScanCodes[static_cast<std::size_t>(at - fenro::KeyCodes.begin())]};
}

ScriptEvent CharacterKey(uint8_t code) {
  return ScriptEvent{Kind::Key, code};
}

void Repeat(std::vector<ScriptEvent>& keys, const ScriptEvent& key, int times) {
  for (int i = 0; i < times; ++i) keys.push_back(key);
}

// The cursor keys that walk the grid cursor from one dot to another: one key a step, the diagonal
// keys where both axes still differ.
void MoveKeys(GridDot from, GridDot to, std::vector<ScriptEvent>& keys) {
  while (!(from == to)) {
    const int dx = (to.column > from.column) - (to.column < from.column);
    const int dy = (to.row > from.row) - (to.row < from.row);
    uint8_t key;
    if (dx != 0 && dy != 0) {
      key = dy < 0 ? (dx < 0 ? fenro::KeyHome : fenro::KeyPgUp)
                   : (dx < 0 ? fenro::KeyEnd : fenro::KeyPgDn);
    } else if (dx != 0) {
      key = dx < 0 ? fenro::KeyLeft : fenro::KeyRight;
    } else {
      key = dy < 0 ? fenro::KeyUp : fenro::KeyDown;
    }
    keys.push_back(ExtendedKey(key));
    from.column += dx;
    from.row += dy;
  }
}

// Up or Down for rows, then Left or Right, from one code of the table to another.
void TableKeys(int from, int to, int perRow, std::vector<ScriptEvent>& keys) {
  const int rows = to / perRow - from / perRow;
  const int columns = to % perRow - from % perRow;
  Repeat(keys, ExtendedKey(rows < 0 ? fenro::KeyUp : fenro::KeyDown), std::abs(rows));
  Repeat(keys, ExtendedKey(columns < 0 ? fenro::KeyLeft : fenro::KeyRight), std::abs(columns));
}

// From the highlighted name to another one of the listing, then Enter. Every row but the last is
// full, so the walk goes along a full row: upwards rows first, downwards the row's names first.
void ListingKeys(const ListingView& listing, ListingPlace to, std::vector<ScriptEvent>& keys) {
  const int rows = to.row - listing.selectedRow;
  const int columns = to.column - listing.selectedColumn;
  const ScriptEvent sideways = ExtendedKey(columns < 0 ? fenro::KeyLeft : fenro::KeyRight);
  if (rows > 0) Repeat(keys, sideways, std::abs(columns));
  Repeat(keys, ExtendedKey(rows < 0 ? fenro::KeyUp : fenro::KeyDown), std::abs(rows));
  if (rows <= 0) Repeat(keys, sideways, std::abs(columns));
  keys.push_back(CharacterKey(fenro::KeyEnter));
}

GridDot DotOf(const EditorView& editor, int column, int row) {
  return GridDot{column - editor.grid.left, row - editor.grid.top};
}

bool InGrid(const EditorView& editor, GridDot dot) {
  return dot.column >= 0 && dot.column < editor.grid.columns && dot.row >= 0 &&
         dot.row < editor.grid.rows;
}

}  // namespace

std::vector<ScriptEvent> PointerTyping::NextKeys(const TextScreen& screen) {
  std::vector<ScriptEvent> keys;
  while (keys.empty() && Busy()) {
    if (!dots_.empty()) {
      if (!PaintDots(screen, keys)) break;
      continue;
    }
    const PointerEvent event = events_.front();
    switch (event.action) {
      case PointerEvent::Action::Press:
        stroking_ = false;  // a stroke whose release never came ends here
        if (!PressKeys(screen, event, keys)) return keys;
        break;
      case PointerEvent::Action::Move:
        if (stroking_) DragTo(screen, event);
        break;
      case PointerEvent::Action::Release:
        stroking_ = false;
        break;
      case PointerEvent::Action::WheelUp:
      case PointerEvent::Action::WheelDown:
        if (ReadChoiceBar(screen).empty() && !ReadListing(screen)) {
          if (const auto editor = ReadEditor(screen)) {
            if (!editor->tableMode) keys.push_back(CharacterKey(fenro::KeyTab));
            keys.push_back(ExtendedKey(
                event.action == PointerEvent::Action::WheelUp ? fenro::KeyUp : fenro::KeyDown));
          }
        }
        break;
    }
    events_.pop_front();
    tabTyped_ = false;
  }
  return keys;
}

bool PointerTyping::TypeInto(pc::Machine& machine) {
  if (!Busy() || machine.Form() != pc::DisplayForm::Text) return false;
  const std::vector<ScriptEvent> keys = NextKeys(TextScreen::Of(machine));
  for (const ScriptEvent& key : keys) {
    if (key.kind == Kind::Extended) {
      machine.PushExtendedKey(key.value);
    } else {
      machine.PushKey(key.value);
    }
  }
  return !keys.empty();
}

bool PointerTyping::PressKeys(const TextScreen& screen, const PointerEvent& press,
                              std::vector<ScriptEvent>& keys) {
  const int column = press.column;
  const int row = press.row;
  // A question or a listing takes every key: only its own choices and names answer a click.
  if (const std::vector<ChoiceView> choices = ReadChoiceBar(screen); !choices.empty()) {
    for (const ChoiceView& choice : choices) {
      if (choice.box.Contains(column, row)) keys.push_back(CharacterKey(choice.letter));
    }
    return true;
  }
  if (const auto listing = ReadListing(screen)) {
    if (const auto place = ListingNameAt(screen, *listing, column, row)) {
      ListingKeys(*listing, *place, keys);
    }
    return true;
  }
  if (const auto letter = CommandLetterAt(screen, column, row)) {
    keys.push_back(CharacterKey(*letter));
    return true;
  }
  if (OnHelpKey(screen, column, row)) {
    keys.push_back(ExtendedKey(fenro::KeyF1));
    return true;
  }
  const auto editor = ReadEditor(screen);
  if (!editor) return true;
  if (const auto code = TableCodeAt(screen, *editor, column, row)) {
    if (!editor->tableMode) keys.push_back(CharacterKey(fenro::KeyTab));
    TableKeys(editor->currentCode, *code, TableCodesPerRow(screen, *editor), keys);
    return true;
  }
  if (!editor->grid.Contains(column, row)) return true;
  if (editor->tableMode) {
    // The grid cursor shows only in the grid: Tab first, then another look.
    if (tabTyped_) return true;  // the Tab did not reach the grid: the press is dropped
    keys.push_back(CharacterKey(fenro::KeyTab));
    tabTyped_ = true;
    return false;
  }
  GridPress(DotOf(*editor, column, row));
  return true;
}

void PointerTyping::GridPress(GridDot dot) {
  stroking_ = true;
  firstDot_ = lastDot_ = dot;
  paintValue_.reset();
  dots_.push_back(StrokeDot{dot, true, std::nullopt});
}

void PointerTyping::DragTo(const TextScreen& screen, const PointerEvent& move) {
  const auto editor = ReadEditor(screen);
  if (!editor) return;
  const GridDot to = DotOf(*editor, move.column, move.row);
  // The whole line between the two reports, outside the grid too, so that a drag that leaves it
  // and comes back paints the dots where the line runs inside it.
  for (const GridDot& dot : DotLine(lastDot_, to)) {
    if (InGrid(*editor, dot)) dots_.push_back(StrokeDot{dot, false, std::nullopt});
  }
  lastDot_ = to;
}

bool PointerTyping::PaintDots(const TextScreen& screen, std::vector<ScriptEvent>& keys) {
  const auto editor = ReadEditor(screen);
  if (!editor || editor->tableMode) {
    dots_.clear();  // the grid has gone (a key of the user's): the stroke ends
    stroking_ = false;
    return true;
  }
  GridDot cursor = editor->cursor;
  // Dots this call has set already, which the screen does not show yet.
  std::vector<GridDot> painted;
  auto shown = [&](GridDot dot) -> std::optional<bool> {
    if (std::find(painted.begin(), painted.end(), dot) != painted.end()) return paintValue_;
    return DotShown(screen, *editor, dot);
  };
  while (!dots_.empty()) {
    StrokeDot& next = dots_.front();
    const std::optional<bool> state = next.shownBefore ? next.shownBefore : shown(next.dot);
    if (next.first) {
      MoveKeys(cursor, next.dot, keys);
      keys.push_back(CharacterKey(fenro::KeySpace));
      // Under the cursor's marker the dot cannot be seen: it shows once the cursor has left it.
      if (state) paintValue_ = !*state;
      painted.push_back(next.dot);
      cursor = next.dot;
      dots_.pop_front();
      continue;
    }
    if (!paintValue_ && !(firstDot_ == cursor)) paintValue_ = DotShown(screen, *editor, firstDot_);
    if (!paintValue_ && next.dot == cursor) {
      dots_.pop_front();  // back on the first dot, which is what it became
      continue;
    }
    if (!paintValue_) {
      // Off the first dot first, so that it shows what it became; this dot is decided then.
      next.shownBefore = state;
      MoveKeys(cursor, next.dot, keys);
      return false;
    }
    if (!state && !(next.dot == cursor) && !keys.empty()) {
      // The dot was under the marker when the screen was drawn; the keys so far take the cursor
      // off it, and the next look shows it.
      return false;
    }
    MoveKeys(cursor, next.dot, keys);
    if (state && *state != *paintValue_) {
      keys.push_back(CharacterKey(fenro::KeySpace));
      painted.push_back(next.dot);
    }
    cursor = next.dot;
    dots_.pop_front();
  }
  return true;
}

}  // namespace host
