// Shows the machine's graphics display on the terminal. When the display shows CGA or Hercules
// graphics, the terminal front-end hands the PC screen's cell area to the presenter instead of
// drawing text cells. The picture goes out as sixel or kitty images (stretched over the 80 x 25
// cell area, so it keeps the PC screen's proportions) or as braille characters drawn through
// ncurses' standard screen. Images are written after ncurses' update, so ncurses' own output
// (the blanks under the picture) never paints over them.
#pragma once

#include <string>

#include "host/terminal/cell_style.h"
#include "host/terminal/graphics_probe.h"
#include "host/terminal/kitty_encoder.h"
#include "host/terminal/picture.h"
#include "host/terminal/sixel_encoder.h"
#include "host/terminal/terminal_options.h"
#include "pc/machine.h"

namespace host {

class TextPresenter;

enum class GraphicsProtocol { Undecided, Sixel, Kitty, Text };

struct GraphicsArea {
  int originColumn = 0;  // terminal cell of the PC screen's top left corner
  int originRow = 0;
  int columns = 80;  // cells of the PC screen that show
  int rows = 25;
  int terminalColumns = 80;
  int terminalRows = 25;
  bool redraw = true;  // the terminal's contents are unknown or text: send everything
};

// The cell size assumed when the terminal did not tell it.
inline constexpr int kFallbackCellWidth = 10;
inline constexpr int kFallbackCellHeight = 20;

// Whether the choice needs the terminal's answers: auto for what it offers, sixel for the cell
// size in pixels.
bool ChoiceNeedsProbe(GraphicsChoice choice);

// The protocol for a choice and what the terminal answered: an explicit choice wins; auto takes
// kitty if it answered, else sixel if it answered, else the text fallback.
GraphicsProtocol ProtocolFor(GraphicsChoice choice, const GraphicsSupport& support);

// Where a sixel picture goes and how tall it is, for cells of the given size in pixels. A sixel
// image that touches the terminal's last line scrolls the screen when it ends (the cursor moves
// to the image's last line or below it), and terminals that count whole six-pixel bands see an
// image up to five pixels taller than its dots. So no image may come within a band of the last
// line: the picture stops that far above it unless a spare line lies between.
SixelGeometry SixelPlacement(const GraphicsArea& area, int cellWidth, int cellHeight);

// The cells the braille fallback uses: the largest area of the PC screen's 80 : 25 cell
// proportions that fits the terminal, never smaller than the front-end's own area, centred.
struct TextPictureArea {
  int originColumn = 0, originRow = 0, columns = 0, rows = 0;
};
TextPictureArea TextFallbackArea(const GraphicsArea& area);

class GraphicsPresenter {
 public:
  void Start(ColourDepth depth) { depth_ = depth; }
  void Decide(GraphicsChoice choice, const GraphicsSupport& support);
  // The cell size from the terminal's window size in pixels (TIOCGWINSZ), for terminals that do
  // not answer the cell-size query; 0 when the terminal gives no pixel size.
  void SetWindowCellSize(int width, int height);
  // The sequence that makes sixel images go at the text cursor (see SixelPlacementMode); sent
  // before every whole picture.
  void SetSixelMode(std::string mode) { sixelMode_ = std::move(mode); }
  int CellWidth() const;  // pixels: the terminal's answer, else its window size, else a guess
  int CellHeight() const;
  GraphicsProtocol Protocol() const { return protocol_; }
  const GraphicsSupport& Support() const { return support_; }

  // Draws the picture: into ncurses' standard screen for the text fallback (and the blanks under
  // an image); returns the image bytes to write once ncurses has updated the terminal. Only what
  // changed since the last present goes out unless area.redraw is set.
  std::string Present(const pc::Machine& machine, const GraphicsArea& area, TextPresenter& colours);
  // The display went back to text or the terminal is given up: what removes the images (kitty),
  // empty otherwise. The caller repaints every cell, which covers a sixel picture.
  std::string Leave();

 private:
  std::string PresentSixel(const Picture& picture, const GraphicsArea& area);
  std::string PresentKitty(const Picture& picture, const GraphicsArea& area);
  void PresentText(const pc::Machine& machine, const Picture& picture, const GraphicsArea& area,
                   TextPresenter& colours);

  ColourDepth depth_ = ColourDepth::None;
  GraphicsProtocol protocol_ = GraphicsProtocol::Undecided;
  GraphicsSupport support_;
  int windowCellWidth_ = 0;
  int windowCellHeight_ = 0;
  std::string sixelMode_;
  KittyEncoder kitty_;
  Picture shown_;  // what the terminal shows; empty when nothing of ours
};

}  // namespace host
