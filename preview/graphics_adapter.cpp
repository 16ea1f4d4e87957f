/*
 * Finds the display adapter, sets its graphics mode and routes dots to it. EnterGraphics sets
 * PlotWindow and chooses the plotter; after that PlotDot clips each dot against the window and
 * passes it to ActivePlotter. PreviewColour is read only on the colour path and must be set before
 * entry.
 */
#include "preview/graphics_adapter.h"

#include "preview/preview_state.h"
#include "screen/console.h"

namespace fenro {

namespace {

constexpr uint16_t kMonoStatusPort = 0x3BA;
constexpr uint16_t kCrtcIndexPort = 0x3B4;
constexpr uint16_t kCrtcDataPort = 0x3B5;
constexpr uint16_t kModeControlPort = 0x3B8;
constexpr uint16_t kConfigSwitchPort = 0x3BF;
constexpr uint8_t kVerticalSync = 0x80;
constexpr int kProbeReads = 1000;

constexpr uint8_t kAllowGraphicsAndPage2 = 0x03;
constexpr uint8_t kGraphicsPage2DisplayOff = 0xA2;
constexpr uint8_t kGraphicsPage2DisplayOn = 0xAA;
constexpr int kSyncPeriods = 5;
constexpr int kSettleMs = 75;

bool MonochromeDisplay() {
  return (EquipmentWord() & 0x30) == 0x30;
}

// Only a Hercules card moves the vertical-sync bit of the monochrome status port. Every read is
// compared with the first one, so a single change anywhere in the run counts.
bool HerculesCardPresent() {
  uint8_t first = ReadPort(kMonoStatusPort) & kVerticalSync;
  bool changed = false;
  for (int i = 0; i < kProbeReads; ++i) {
    if ((ReadPort(kMonoStatusPort) & kVerticalSync) != first) changed = true;
  }
  return changed;
}

// Each pass waits for the sync bit to rise and then fall. The loops end only while the bit keeps
// changing, which the probe has to have seen before this runs.
void WaitForSyncPeriods() {
  for (int i = 0; i < kSyncPeriods; ++i) {
    while (!(ReadPort(kMonoStatusPort) & kVerticalSync)) {
    }
    while (ReadPort(kMonoStatusPort) & kVerticalSync) {
    }
  }
}

void EnterHerculesGraphics() {
  GraphicsSegment = kHerculesPageSegment;
  // The display stays off while the registers are loaded and the page is cleared, so no half-set
  // picture shows.
  WritePort(kModeControlPort, kGraphicsPage2DisplayOff);
  for (int r = 0; r < static_cast<int>(HerculesCrtc.size()); ++r) {
    WritePort(kCrtcIndexPort, static_cast<uint8_t>(r));
    WritePort(kCrtcDataPort, HerculesCrtc[static_cast<std::size_t>(r)]);
  }
  FillBytes(GraphicsSegment, 0, 0, kHerculesPageBytes);
  WaitForSyncPeriods();
  WritePort(kModeControlPort, kGraphicsPage2DisplayOn);
  ActivePlotter = PlotHercules;
}

}  // namespace

AdapterKind ProbeAdapterKind() {
  bool mono = MonochromeDisplay();
  if (mono && HerculesCardPresent()) return AdapterKind::Hercules;
  return mono ? AdapterKind::MonoWithoutGraphics : AdapterKind::Colour;
}

void EnterGraphics() {
  AdapterKind kind = ProbeAdapterKind();
  // Must come before the mode control write, because the card ignores the graphics and page 2 bits
  // until this switch allows them.
  if (kind == AdapterKind::Hercules) WritePort(kConfigSwitchPort, kAllowGraphicsAndPage2);

  ActivePlotter = PlotBios;
  PlotWindow = PlotWindowValues{.OriginX = 0, .LimitX = 640, .OriginY = 0, .LimitY = 200};

  switch (kind) {
    case AdapterKind::MonoWithoutGraphics:
      ConsoleTextMode(3);
      break;
    case AdapterKind::Colour:
      GraphicsSegment = kHerculesPageSegment;
      SetVideoMode(6);
      SetBackgroundColour(PreviewColour);
      ActivePlotter = PlotBios;
      break;
    case AdapterKind::Hercules:
      EnterHerculesGraphics();
      break;
  }
  Wait(kSettleMs);
}

void PlotDot(int16_t x, int16_t y, int16_t colour) {
  (void)colour;
  // Tested before the origin is added: with OriginX 10, an x of -5 is dropped, not drawn at 5.
  if (x < 0) return;
  int shiftedX = x + PlotWindow.OriginX;
  if (shiftedX > PlotWindow.LimitX) return;
  if (y < 0) return;
  int shiftedY = y + PlotWindow.OriginY;
  if (shiftedY > PlotWindow.LimitY) return;
  ActivePlotter(static_cast<int16_t>(shiftedX), static_cast<int16_t>(shiftedY));
}

void PlotBios(int16_t x, int16_t y) {
  PlotDotBios(x, y);
}

void PlotHercules(int16_t x, int16_t y) {
  // Lines are spread over four banks 0x2000 apart, 90 bytes to a line: x = 100, y = 10 gives
  // 0x4000 + 180 + 12 = 0x40C0 and bit 0x08.
  auto offset = static_cast<uint16_t>(0x2000 * (y % 4) + 90 * (y / 4) + x / 8);
  auto bit = static_cast<uint8_t>(0x80 >> (x % 8));
  // The OR keeps the other seven dots of the byte.
  PokeByte(GraphicsSegment, offset, static_cast<uint8_t>(PeekByte(GraphicsSegment, offset) | bit));
}

}  // namespace fenro
