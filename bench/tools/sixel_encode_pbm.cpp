// FENRO's sixel encoder as a program of its own, so that bench/compare_img2sixel.sh can time it
// the way it times img2sixel: a whole process that reads a picture file and writes sixel.
//   sixel_encode_pbm IN.pbm COLUMNS ROWS CELL_WIDTH CELL_HEIGHT [STRETCHED.pbm]
// Reads a binary PBM (P4), writes the sixel image of it stretched over COLUMNS x ROWS cells to
// standard output, and with STRETCHED.pbm also the stretched picture, pixel for pixel.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "host/terminal/sixel_encoder.h"

namespace {

bool ReadPbm(const char* path, host::Picture& picture) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0;
  in >> magic >> width >> height;
  in.get();
  if (!in || magic != "P4" || width <= 0 || height <= 0) return false;
  picture = host::Picture(width, height, host::Rgb{0xFF, 0xFF, 0xFF});
  const int rowBytes = (width + 7) / 8;
  std::string row(static_cast<std::size_t>(rowBytes), '\0');
  for (int y = 0; y < height; ++y) {
    if (!in.read(row.data(), rowBytes)) return false;
    for (int x = 0; x < width; ++x) {
      picture.SetDot(x, y,
                     (static_cast<unsigned char>(row[static_cast<std::size_t>(x / 8)]) &
                      (0x80 >> (x % 8))) != 0);
    }
  }
  return true;
}

void WriteStretched(const char* path, const host::Picture& picture, int width, int height) {
  std::ofstream out(path, std::ios::binary);
  out << "P4\n" << width << " " << height << "\n";
  for (int y = 0; y < height; ++y) {
    const int sy = static_cast<int>(static_cast<long long>(y) * picture.height / height);
    for (int x = 0; x < width; x += 8) {
      unsigned char byte = 0;
      for (int b = 0; b < 8 && x + b < width; ++b) {
        const int sx = static_cast<int>(static_cast<long long>(x + b) * picture.width / width);
        if (picture.Dot(sx, sy)) byte |= static_cast<unsigned char>(0x80 >> b);
      }
      out.put(static_cast<char>(byte));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 && argc != 7) {
    std::fprintf(stderr,
                 "usage: sixel_encode_pbm IN.pbm COLUMNS ROWS CELL_WIDTH CELL_HEIGHT "
                 "[STRETCHED.pbm]\n");
    return 2;
  }
  host::Picture picture;
  if (!ReadPbm(argv[1], picture)) {
    std::fprintf(stderr, "%s: not a binary PBM\n", argv[1]);
    return 1;
  }
  host::SixelGeometry geometry;
  geometry.columns = std::atoi(argv[2]);
  geometry.rows = std::atoi(argv[3]);
  geometry.cellWidth = std::atoi(argv[4]);
  geometry.cellHeight = std::atoi(argv[5]);
  if (argc == 7) {
    WriteStretched(argv[6], picture, geometry.columns * geometry.cellWidth,
                   geometry.rows * geometry.cellHeight);
  }
  // Only the image: the cursor save, scroll region and positioning around it are left out, as
  // img2sixel writes none of them.
  const host::CellRect whole{0, 0, geometry.columns, geometry.rows};
  std::cout << host::SixelImage(picture, geometry, whole);
  return std::cout ? 0 : 1;
}
