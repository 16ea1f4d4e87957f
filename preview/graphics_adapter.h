// Graphics entry and dot plotting for the preview: finds the display adapter, puts it into CGA
// 640 x 200 or Hercules 720 x 348 graphics, and sets single dots through the plotter chosen at
// entry, clipped to the drawing window.
#pragma once

#include <array>
#include <cstdint>

namespace fenro {

// The Hercules card's second page, where the preview draws.
inline constexpr uint16_t kHerculesPageSegment = 0xB800;
inline constexpr uint16_t kHerculesPageBytes = 0x8000;

// Values for CRT-controller registers 0..15 in Hercules 720 x 348 graphics.
inline constexpr std::array<uint8_t, 16> HerculesCrtc = {
    0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02, 0x57, 0x57, 0x02, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// The adapter kinds graphics entry tells apart.
enum class AdapterKind {
  MonoWithoutGraphics = 0,  // no graphics mode: the console goes to text mode 3
  Colour = 1,               // BIOS mode 6
  Hercules = 2,             // Hercules graphics, second page shown
};

// Probes the adapter and enters the graphics mode of the kind found, sets the drawing window and
// ActivePlotter, then waits 75 ms. The probe runs afresh on every call.
void EnterGraphics();
// The kind the probe finds now (steps of EnterGraphics before any set-up).
AdapterKind ProbeAdapterKind();

// Clips (x, y) against PlotWindow and hands it to ActivePlotter. The colour has no effect.
void PlotDot(int16_t x, int16_t y, int16_t colour);

// Sets a dot with the BIOS write-dot service, colour 1.
void PlotBios(int16_t x, int16_t y);
// Sets a dot's bit in the Hercules page at GraphicsSegment.
void PlotHercules(int16_t x, int16_t y);

}  // namespace fenro
