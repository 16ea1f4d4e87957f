// The machine's picture in the kitty graphics protocol: one image stretched over the PC
// screen's cell area (c=columns, r=rows), sent as base64 in chunks of at most 4096 bytes, replies
// suppressed (q=2). A change of a few dots edits the shown image's root frame where they changed
// (a=f, r=1, patches at x, y of s x v dots) and shows the frame again (a=a, c=1); a new picture
// (another size or colour, or after a redraw) goes up under the other of two image ids and the
// old image is deleted after it, so the screen never shows an empty area between the two.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/terminal/picture.h"

namespace host {

struct KittyGeometry {
  int originColumn = 0;  // 0-based terminal cell of the PC screen's top left corner
  int originRow = 0;
  int columns = 80;
  int rows = 25;
};

// The picture as a PNG file: one bit per dot, a two-entry palette (black, the lit colour).
std::vector<uint8_t> EncodePng(const Picture& picture);
// The picture as f=24 data: three bytes (r, g, b) per dot, row by row.
std::vector<uint8_t> EncodeRgb(const Picture& picture);
std::string Base64(const std::vector<uint8_t>& data);

class KittyEncoder {
 public:
  // What to write so that the terminal shows `current` where it showed `previous` (an empty
  // previous picture: nothing of ours): frame patches when they are shorter than the whole
  // picture. Empty when the pictures are equal and one is shown.
  std::string Show(const Picture& current, const Picture& previous, const KittyGeometry& geometry);
  // Deletes the shown image and frees its data; for leaving graphics. Empty if none is shown.
  std::string Leave();
  // The image id on the screen, 0 when none.
  int ShownId() const { return shownId_; }

 private:
  // The whole picture under the next id, deleting the shown image after it; it shows from now.
  std::string WholePicture(const Picture& current, const KittyGeometry& geometry);
  int NextId() const;

  int shownId_ = 0;
  std::size_t wholeBytes_ = 0;  // of the last whole picture
};

// The first two image ids this encoder uses (it alternates between them).
inline constexpr int kKittyFirstImageId = 7201;
inline constexpr int kKittySecondImageId = 7202;
inline constexpr std::size_t kKittyChunkBytes = 4096;

}  // namespace host
