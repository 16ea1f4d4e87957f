// Checks a window shot of a real terminal (binary PPM, as ImageMagick's `import` writes it)
// against a screen dump of a headless run of the same keys.
//
//   shot_check picture SHOT DUMP LEFT TOP WIDTH HEIGHT AREA_LEFT AREA_TOP AREA_WIDTH AREA_HEIGHT
//              [scaled]
//     The graphics dump's dots, stretched by nearest neighbour over the picture rectangle, must
//     be what the shot shows there, pixel for pixel (sixel: the program scales). With `scaled`
//     (the terminal scales the picture, perhaps smoothly) a pixel may differ where it or its
//     neighbours stand for dots of both kinds (the scaling edges), and where the picture is
//     scaled up the pixel in the middle of each dot's pixels must show that dot. Outside the
//     rectangle but inside the area no pixel may be lit.
//   shot_check cells SHOT DUMP LEFT TOP CELL_WIDTH CELL_HEIGHT
//     The text dump's 80 x 25 cells (the lines that fit the shot): a cell that holds a blank is
//     one colour in the shot, a cell with a visible character is not. Full blocks and the cell of
//     a visible cursor (from the dump's header) are left out.
//   shot_check same SHOT_A SHOT_B [LEFT TOP WIDTH HEIGHT]
//     The two shots are the same, pixel for pixel (but for the rectangle, where a cursor may be).
// Prints one line saying what was compared and exits 0, or prints the differences and exits 1.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Shot {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  const unsigned char* At(int x, int y) const {
    return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
  }
  // Lit: any channel well above black. Dark dots and the background are black.
  bool Lit(int x, int y) const {
    const unsigned char* p = At(x, y);
    return p[0] > 0x40 || p[1] > 0x40 || p[2] > 0x40;
  }
};

bool ReadShot(const std::string& path, Shot& shot) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  in >> magic >> shot.width >> shot.height >> maxValue;
  in.get();
  if (!in || magic != "P6" || maxValue != 255 || shot.width <= 0 || shot.height <= 0) {
    std::cerr << path << ": not a binary PPM with 8-bit channels\n";
    return false;
  }
  shot.rgb.resize(static_cast<std::size_t>(shot.width) * shot.height * 3);
  in.read(reinterpret_cast<char*>(shot.rgb.data()), static_cast<std::streamsize>(shot.rgb.size()));
  if (!in) {
    std::cerr << path << ": short\n";
    return false;
  }
  return true;
}

// The lines of the last dump in the file, from its header on.
std::vector<std::string> LastDump(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines, dump;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("screen ", 0) == 0) dump.clear();
    dump.push_back(line);
  }
  return dump;
}

int Number(const char* text) {
  return std::atoi(text);
}

// The first of the pixels that show dot `dot` when `dots` dots are stretched over `pixels`.
int FirstPixel(int dot, int dots, int pixels) {
  return static_cast<int>((static_cast<long long>(dot) * pixels + dots - 1) / dots);
}

int CheckPicture(char** argv, bool scaled) {
  Shot shot;
  if (!ReadShot(argv[2], shot)) return 2;
  std::vector<std::string> dump = LastDump(argv[3]);
  if (dump.size() < 3 || dump[0].rfind("screen graphics ", 0) != 0) {
    std::cerr << argv[3] << ": no graphics dump\n";
    return 2;
  }
  std::vector<std::string> dots(dump.begin() + 2, dump.end());
  const int dotsHigh = static_cast<int>(dots.size());
  const int dotsWide = static_cast<int>(dots[0].size());
  const int left = Number(argv[4]), top = Number(argv[5]);
  const int width = Number(argv[6]), height = Number(argv[7]);
  const int areaLeft = Number(argv[8]), areaTop = Number(argv[9]);
  const int areaWidth = Number(argv[10]), areaHeight = Number(argv[11]);
  if (areaLeft < 0 || areaTop < 0 || areaLeft + areaWidth > shot.width ||
      areaTop + areaHeight > shot.height) {
    std::cerr << "the area does not fit the " << shot.width << " x " << shot.height << " shot\n";
    return 2;
  }
  auto expected = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return -1;
    const int sx = static_cast<int>(static_cast<long long>(x) * dotsWide / width);
    const int sy = static_cast<int>(static_cast<long long>(y) * dotsHigh / height);
    return dots[static_cast<std::size_t>(sy)][static_cast<std::size_t>(sx)] == '#' ? 1 : 0;
  };
  long wrong = 0, edges = 0, stray = 0;
  std::ostringstream detail;
  for (int y = areaTop; y < areaTop + areaHeight; ++y) {
    for (int x = areaLeft; x < areaLeft + areaWidth; ++x) {
      const bool lit = shot.Lit(x, y);
      const int px = x - left, py = y - top;
      const int want = expected(px, py);
      if (want < 0) {
        if (lit && stray++ < 5) detail << "  stray lit pixel at " << x << "," << y << "\n";
        continue;
      }
      if (lit == (want == 1)) continue;
      // A scaling edge: the dots this pixel and its neighbours stand for are not all alike (a
      // terminal that scales smoothly mixes the dots under a pixel). Only where the terminal
      // scales.
      const int sx0 = static_cast<int>(static_cast<long long>(px - 1) * dotsWide / width);
      const int sx1 = static_cast<int>(static_cast<long long>(px + 2) * dotsWide / width);
      const int sy0 = static_cast<int>(static_cast<long long>(py - 1) * dotsHigh / height);
      const int sy1 = static_cast<int>(static_cast<long long>(py + 2) * dotsHigh / height);
      bool edge = false;
      for (int sy = std::max(sy0, 0); scaled && sy <= std::min(sy1, dotsHigh - 1) && !edge; ++sy) {
        for (int sx = std::max(sx0, 0); sx <= std::min(sx1, dotsWide - 1); ++sx) {
          if ((dots[static_cast<std::size_t>(sy)][static_cast<std::size_t>(sx)] == '#') !=
              (want == 1)) {
            edge = true;
            break;
          }
        }
      }
      if (edge) {
        ++edges;
      } else if (wrong++ < 5) {
        detail << "  pixel " << px << "," << py << " of the picture (dot " << px * dotsWide / width
               << "," << py * dotsHigh / height << ") is " << (lit ? "lit" : "dark") << "\n";
      }
    }
  }
  // Where every dot has pixels of its own (a terminal that scales up, perhaps smoothly), the
  // pixel in the middle of each dot's pixels shows that dot, edges or not.
  long wrongDots = 0;
  if (scaled && width >= dotsWide && height >= dotsHigh) {
    for (int sy = 0; sy < dotsHigh; ++sy) {
      for (int sx = 0; sx < dotsWide; ++sx) {
        const int x =
            left + (FirstPixel(sx, dotsWide, width) + FirstPixel(sx + 1, dotsWide, width) - 1) / 2;
        const int y =
            top + (FirstPixel(sy, dotsHigh, height) + FirstPixel(sy + 1, dotsHigh, height) - 1) / 2;
        const bool want = dots[static_cast<std::size_t>(sy)][static_cast<std::size_t>(sx)] == '#';
        if (shot.Lit(x, y) != want && wrongDots++ < 5) {
          detail << "  dot " << sx << "," << sy << " shows " << (want ? "dark" : "lit") << "\n";
        }
      }
    }
  }
  if (wrong == 0 && stray == 0 && wrongDots == 0) {
    std::printf("%dx%d dots over %dx%d pixels at %d,%d: all match (%ld at scaling edges)\n",
                dotsWide, dotsHigh, width, height, left, top, edges);
    return 0;
  }
  std::printf(
      "%dx%d dots over %dx%d pixels at %d,%d: %ld pixels and %ld dots wrong, %ld stray "
      "outside\n%s",
      dotsWide, dotsHigh, width, height, left, top, wrong, wrongDots, stray, detail.str().c_str());
  return 1;
}

// Characters whose cell is one colour: blanks (UTF-8 of the dump).
bool BlankCell(const std::string& ch) {
  return ch == " " || ch == "\xc2\xa0";
}

// The full block: one colour in most fonts, but some leave a gap between lines.
bool FullBlock(const std::string& ch) {
  return ch == "\xe2\x96\x88";
}

std::vector<std::string> Utf8Characters(const std::string& line) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < line.size();) {
    std::size_t n = 1;
    const unsigned char lead = static_cast<unsigned char>(line[i]);
    if (lead >= 0xF0) {
      n = 4;
    } else if (lead >= 0xE0) {
      n = 3;
    } else if (lead >= 0xC0) {
      n = 2;
    }
    out.push_back(line.substr(i, n));
    i += n;
  }
  return out;
}

int CheckCells(char** argv) {
  Shot shot;
  if (!ReadShot(argv[2], shot)) return 2;
  std::vector<std::string> dump = LastDump(argv[3]);
  if (dump.size() < 27 || dump[0].rfind("screen text ", 0) != 0) {
    std::cerr << argv[3] << ": no text dump\n";
    return 2;
  }
  const int left = Number(argv[4]), top = Number(argv[5]);
  const int cellWidth = Number(argv[6]), cellHeight = Number(argv[7]);
  int cursorColumn = -1, cursorRow = -1;
  unsigned shape = 0;
  if (std::sscanf(dump[0].c_str(), "screen text 80x25 cursor %d,%d shape %x", &cursorColumn,
                  &cursorRow, &shape) != 3 ||
      (shape & 0x2000) != 0) {
    cursorColumn = cursorRow = -1;  // hidden
  }
  int rows = 25;
  while (rows > 0 && top + rows * cellHeight > shot.height) --rows;  // 24 lines: the last is off
  long wrong = 0;
  std::ostringstream detail;
  for (int row = 0; row < rows; ++row) {
    std::vector<std::string> chars = Utf8Characters(dump[static_cast<std::size_t>(2 + row)]);
    for (int column = 0; column < 80 && column < static_cast<int>(chars.size()); ++column) {
      const int x0 = left + column * cellWidth, y0 = top + row * cellHeight;
      const std::string& ch = chars[static_cast<std::size_t>(column)];
      if (x0 + cellWidth > shot.width || (column == cursorColumn && row == cursorRow) ||
          FullBlock(ch)) {
        continue;
      }
      // The cell's outermost pixel columns are left out: some fonts' shade characters reach a
      // pixel into the next cell. (An underscore may lie on the cell's last pixel row.)
      const unsigned char* first = shot.At(x0 + 1, y0);
      bool uniform = true;
      for (int y = y0; y < y0 + cellHeight && uniform; ++y) {
        for (int x = x0 + 1; x < x0 + cellWidth - 1; ++x) {
          const unsigned char* p = shot.At(x, y);
          if (p[0] != first[0] || p[1] != first[1] || p[2] != first[2]) {
            uniform = false;
            break;
          }
        }
      }
      if (uniform != BlankCell(ch) && wrong++ < 5) {
        detail << "  cell " << column << "," << row << " ('" << ch << "') is "
               << (uniform ? "empty" : "drawn on") << " in the shot\n";
      }
    }
  }
  if (wrong == 0) {
    std::printf("80x%d text cells of %dx%d pixels at %d,%d: all match\n", rows, cellWidth,
                cellHeight, left, top);
    return 0;
  }
  std::printf("80x%d text cells: %ld differ\n%s", rows, wrong, detail.str().c_str());
  return 1;
}

int CheckSame(char** argv) {
  Shot a, b;
  if (!ReadShot(argv[2], a) || !ReadShot(argv[3], b)) return 2;
  if (a.width != b.width || a.height != b.height) {
    std::printf("the shots differ in size: %dx%d and %dx%d\n", a.width, a.height, b.width,
                b.height);
    return 1;
  }
  const bool skip = argv[4] != nullptr;
  const int skipLeft = skip ? Number(argv[4]) : 0, skipTop = skip ? Number(argv[5]) : 0;
  const int skipRight = skip ? skipLeft + Number(argv[6]) : 0;
  const int skipBottom = skip ? skipTop + Number(argv[7]) : 0;
  long differ = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (x >= skipLeft && x < skipRight && y >= skipTop && y < skipBottom) continue;
      const unsigned char* p = a.At(x, y);
      const unsigned char* q = b.At(x, y);
      if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]) ++differ;
    }
  }
  if (differ == 0) {
    std::printf("%dx%d pixels: the same\n", a.width, a.height);
    return 0;
  }
  std::printf("%ld of %dx%d pixels differ\n", differ, a.width, a.height);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "picture" && (argc == 12 || (argc == 13 && std::string(argv[12]) == "scaled"))) {
    return CheckPicture(argv, argc == 13);
  }
  if (mode == "cells" && argc == 8) return CheckCells(argv);
  if (mode == "same" && (argc == 4 || argc == 8)) return CheckSame(argv);
  std::fprintf(stderr,
               "usage: shot_check picture SHOT DUMP LEFT TOP WIDTH HEIGHT AREA_LEFT AREA_TOP "
               "AREA_WIDTH AREA_HEIGHT [scaled]\n"
               "       shot_check cells SHOT DUMP LEFT TOP CELL_WIDTH CELL_HEIGHT\n"
               "       shot_check same SHOT_A SHOT_B [LEFT TOP WIDTH HEIGHT]\n");
  return 2;
}
