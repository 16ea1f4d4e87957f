/*
 * Picks how a graphics screen reaches the terminal and sends each frame that way. Decide fixes the
 * protocol from the user's choice and the probe's answers; Present takes the machine's picture and
 * hands it to the encoder together with the last one shown, so that unchanged parts need not be
 * sent again. Image bytes go back to the caller, while the braille fallback draws into ncurses'
 * standard screen. The calls share shown_: clearing it, on a redraw or in Leave, makes the next
 * image go out whole.
 */
#include "host/terminal/graphics_presenter.h"

#include "host/libraries/curses.h"

#include <algorithm>

#include "host/terminal/text_picture.h"
#include "host/terminal/text_presenter.h"

namespace host {

bool ChoiceNeedsProbe(GraphicsChoice choice) {
  return choice == GraphicsChoice::Auto || choice == GraphicsChoice::Sixel;
}

GraphicsProtocol ProtocolFor(GraphicsChoice choice, const GraphicsSupport& support) {
  switch (choice) {
    case GraphicsChoice::Sixel:
      return GraphicsProtocol::Sixel;
    case GraphicsChoice::Kitty:
      return GraphicsProtocol::Kitty;
    case GraphicsChoice::Text:
      return GraphicsProtocol::Text;
    case GraphicsChoice::Auto:
      break;
  }
  if (support.kitty) return GraphicsProtocol::Kitty;
  if (support.sixel) return GraphicsProtocol::Sixel;
  return GraphicsProtocol::Text;
}

SixelGeometry SixelPlacement(const GraphicsArea& area, int cellWidth, int cellHeight) {
  SixelGeometry geometry;
  geometry.originColumn = area.originColumn;
  geometry.originRow = area.originRow;
  geometry.columns = area.columns;
  geometry.cellWidth = cellWidth;
  geometry.cellHeight = cellHeight;
  // With 20-pixel cells, 25 rows at origin 0 on a 25-line terminal become 24 rows, 480 pixels less
  // 5, so 475. On 26 lines all 25 rows stay but are still trimmed, to 495; from 27 lines on a
  // spare line lies between and the height is left alone.
  const int rowsAboveLast = area.terminalRows - 1 - area.originRow;
  geometry.rows = std::min(area.rows, rowsAboveLast);
  if (area.rows >= rowsAboveLast) {
    geometry.pixelHeight = std::max(1, geometry.rows * cellHeight - (kSixelBandRows - 1));
  }
  return geometry;
}

TextPictureArea TextFallbackArea(const GraphicsArea& area) {
  // The tighter direction sets the scale: a 120 x 40 terminal gives min(1.5, 1.6) = 1.5, so 120 x
  // 37 cells (37.5 cut down) starting at column 0, row 1.
  const double scale = std::min(area.terminalColumns / double(pc::kTextColumns),
                                area.terminalRows / double(pc::kTextRows));
  TextPictureArea text;
  // The upper bound is raised to the area's own size because std::clamp needs low <= high, which a
  // terminal smaller than the area would break.
  text.columns = std::clamp(static_cast<int>(pc::kTextColumns * scale), area.columns,
                            std::max(area.columns, area.terminalColumns));
  text.rows = std::clamp(static_cast<int>(pc::kTextRows * scale), area.rows,
                         std::max(area.rows, area.terminalRows));
  text.originColumn = std::max(0, (area.terminalColumns - text.columns) / 2);
  text.originRow = std::max(0, (area.terminalRows - text.rows) / 2);
  return text;
}

void GraphicsPresenter::Decide(GraphicsChoice choice, const GraphicsSupport& support) {
  support_ = support;
  protocol_ = ProtocolFor(choice, support);
}

void GraphicsPresenter::SetWindowCellSize(int width, int height) {
  windowCellWidth_ = width;
  windowCellHeight_ = height;
}

int GraphicsPresenter::CellWidth() const {
  // Width and height fall back separately, so one may come from the probe and the other from the
  // window size.
  if (support_.cellWidth > 0) return support_.cellWidth;
  return windowCellWidth_ > 0 ? windowCellWidth_ : kFallbackCellWidth;
}

int GraphicsPresenter::CellHeight() const {
  if (support_.cellHeight > 0) return support_.cellHeight;
  return windowCellHeight_ > 0 ? windowCellHeight_ : kFallbackCellHeight;
}

std::string GraphicsPresenter::Present(const pc::Machine& machine, const GraphicsArea& area,
                                       TextPresenter& colours) {
  Picture picture = TakePicture(machine);
  if (area.redraw) {
    // Whatever the terminal showed goes: ncurses blanks it, the picture follows in full.
    erase();
    shown_ = Picture();
  }
  if (picture.Empty()) return {};
  std::string image;
  switch (protocol_) {
    case GraphicsProtocol::Sixel:
      image = PresentSixel(picture, area);
      break;
    case GraphicsProtocol::Kitty:
      image = PresentKitty(picture, area);
      break;
    // A picture presented before Decide has run is drawn as text, which needs no answer from the
    // terminal.
    case GraphicsProtocol::Undecided:
    case GraphicsProtocol::Text:
      PresentText(machine, picture, area, colours);
      break;
  }
  // Replaced only after the switch, since the encoders compare the new picture with the old one.
  shown_ = std::move(picture);
  return image;
}

std::string GraphicsPresenter::PresentSixel(const Picture& picture, const GraphicsArea& area) {
  std::string image = EncodeSixel(picture, shown_, SixelPlacement(area, CellWidth(), CellHeight()));
  // An empty shown_ means a whole picture is going out; later updates go without the mode
  // sequence.
  if (shown_.Empty() && !image.empty()) image.insert(0, sixelMode_);
  return image;
}

std::string GraphicsPresenter::PresentKitty(const Picture& picture, const GraphicsArea& area) {
  KittyGeometry geometry;
  geometry.originColumn = area.originColumn;
  geometry.originRow = area.originRow;
  geometry.columns = area.columns;
  geometry.rows = area.rows;
  // After a redraw the old image may sit elsewhere (a resize): a new one goes up under the other
  // id and the old one is deleted by its id.
  return kitty_.Show(picture, shown_, geometry);
}

void GraphicsPresenter::PresentText(const pc::Machine& machine, const Picture& picture,
                                    const GraphicsArea& area, TextPresenter& colours) {
  const TextPictureArea cells = TextFallbackArea(area);
  // Lit dots in the picture's colour on black: the CGA colour register's colour, or the
  // monochrome monitor's normal foreground on a Hercules card.
  const uint8_t attribute = machine.Form() == pc::DisplayForm::CgaGraphics
                                ? static_cast<uint8_t>(machine.BackgroundColour() & 0x0F)
                                : uint8_t{0x07};
  const CellStyle style = StyleForAttribute(attribute, machine.GetAdapter(), depth_);
  attr_t attrs = A_NORMAL;
  if (style.bold) attrs |= A_BOLD;
  // Pair 0 is the terminal's default colours, used when the style names no foreground or the
  // terminal has no colour.
  const short pair = style.foreground >= 0 && depth_ != ColourDepth::None
                         ? colours.PairFor(style.foreground, style.background)
                         : 0;
  attr_set(attrs, pair, nullptr);
  const std::vector<std::string> lines = TextPicture(picture, cells.columns, cells.rows);
  for (int row = 0; row < static_cast<int>(lines.size()); ++row) {
    // Blanks are written rather than nothing, so that dots from an earlier frame don't stay on the
    // screen.
    if (style.invisible) {
      mvhline(cells.originRow + row, cells.originColumn, ' ', cells.columns);
    } else {
      mvaddstr(cells.originRow + row, cells.originColumn,
               lines[static_cast<std::size_t>(row)].c_str());
    }
  }
  // The attributes belong to the shared standard screen and would otherwise colour whatever is
  // drawn next.
  attr_set(A_NORMAL, 0, nullptr);
}

std::string GraphicsPresenter::Leave() {
  shown_ = Picture();
  return kitty_.Leave();
}

}  // namespace host
