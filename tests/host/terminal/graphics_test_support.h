// Helpers for the graphics encoder tests: small pictures with known dots, and a terminal canvas
// that decodes the encoders' sixel output back into pixels.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/picture.h"

namespace host::testing {

// A picture with a frame, a diagonal and a filled block: rows and columns of every kind.
inline Picture SamplePicture(int width, int height, Rgb lit) {
  Picture picture(width, height, lit);
  for (int x = 0; x < width; ++x) {
    picture.SetDot(x, 0, true);
    picture.SetDot(x, height - 1, true);
  }
  for (int y = 0; y < height; ++y) {
    picture.SetDot(0, y, true);
    picture.SetDot(width - 1, y, true);
    picture.SetDot((y * width / height) % width, y, true);
  }
  for (int y = height / 3; y < height / 2; ++y) {
    for (int x = width / 5; x < width / 4; ++x) picture.SetDot(x, y, true);
  }
  return picture;
}

// Adds a 24 x 16 block of dots with its top left corner at (x, y), like one more typed glyph.
inline void AddBlock(Picture& picture, int x, int y) {
  for (int dy = 0; dy < 16; ++dy) {
    for (int dx = 0; dx < 24; ++dx) {
      if ((dx + dy) % 3 != 0) picture.SetDot(x + dx, y + dy, true);
    }
  }
}

// A terminal's pixels as sixel images paint them: colour register per pixel, -1 unpainted.
// Understands cursor save and restore, cursor positioning and sixel images; fails on anything
// else so that stray bytes in the encoder's output show.
class SixelCanvas {
 public:
  SixelCanvas(int columns, int rows, int cellWidth, int cellHeight)
      : width_(columns * cellWidth),
        height_(rows * cellHeight),
        cellWidth_(cellWidth),
        cellHeight_(cellHeight),
        pixels_(static_cast<std::size_t>(width_ * height_), -1) {}

  // Plays the bytes; false (with `error`) on anything it does not expect.
  bool Play(std::string_view bytes, std::string& error) {
    std::size_t at = 0;
    while (at < bytes.size()) {
      if (bytes.substr(at, 2) ==
              "\x1b"
              "7" ||
          bytes.substr(at, 2) ==
              "\x1b"
              "8") {
        at += 2;
      } else if (bytes.substr(at, 3) == "\x1b[r") {
        // The scroll region reset to the whole screen: the cursor goes home.
        cursorRow_ = cursorColumn_ = 0;
        ++marginResets_;
        at += 3;
      } else if (bytes.substr(at, 2) == "\x1b[") {
        std::size_t end = bytes.find('H', at);
        if (end == std::string_view::npos) return Fail(error, "unterminated CSI");
        int row = 0, column = 0;
        if (std::sscanf(std::string(bytes.substr(at + 2, end - at - 2)).c_str(), "%d;%d", &row,
                        &column) != 2) {
          return Fail(error, "bad cursor position");
        }
        cursorRow_ = row - 1;
        cursorColumn_ = column - 1;
        at = end + 1;
      } else if (bytes.substr(at, 2) == "\x1bP") {
        std::size_t end = bytes.find("\x1b\\", at);
        if (end == std::string_view::npos) return Fail(error, "unterminated DCS");
        if (!Image(bytes.substr(at + 2, end - at - 2), error)) return false;
        ++images_;
        const int top = cursorRow_ * cellHeight_;
        const int bands = (sizes_.back().second + 5) / 6;
        if (top + 6 * bands > height_ - cellHeight_) ++bottomTouches_;
        at = end + 2;
      } else {
        return Fail(error, "unexpected byte " + std::to_string(static_cast<int>(bytes[at])));
      }
    }
    return true;
  }

  int Pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y * width_ + x)]; }
  int width() const { return width_; }
  int height() const { return height_; }
  int images() const { return images_; }
  int marginResets() const { return marginResets_; }
  // Images whose last sixel band, rounded up to whole bands, reached the last cell row: each
  // would scroll a terminal that counts bands.
  int bottomTouches() const { return bottomTouches_; }
  // Percent values of a colour register as the image defined it.
  std::vector<int> Register(int index) const {
    auto found = registers_.find(index);
    return found == registers_.end() ? std::vector<int>{} : found->second;
  }
  // Raster sizes ("Ph;Pv") of the images played, in order.
  const std::vector<std::pair<int, int>>& Sizes() const { return sizes_; }

 private:
  static bool Fail(std::string& error, const std::string& what) {
    error = what;
    return false;
  }

  static int Number(std::string_view text, std::size_t& at) {
    int value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
      value = value * 10 + (text[at++] - '0');
    return value;
  }

  bool Image(std::string_view body, std::string& error) {
    std::size_t q = body.find('q');
    if (q == std::string_view::npos || body.substr(0, q) != "0;1;0") {
      return Fail(error, "unexpected DCS parameters");
    }
    int left = cursorColumn_ * cellWidth_;
    int top = cursorRow_ * cellHeight_;
    int x = left, y = top, colour = 0, imageHeight = 0;
    for (std::size_t at = q + 1; at < body.size();) {
      char ch = body[at];
      if (ch == '"') {
        ++at;
        std::vector<int> values;
        for (;;) {
          values.push_back(Number(body, at));
          if (at < body.size() && body[at] == ';') {
            ++at;
          } else {
            break;
          }
        }
        if (values.size() != 4) return Fail(error, "bad raster attributes");
        sizes_.emplace_back(values[2], values[3]);
        imageHeight = values[3];
      } else if (ch == '#') {
        ++at;
        colour = Number(body, at);
        if (at < body.size() && body[at] == ';') {
          std::vector<int> values;
          while (at < body.size() && body[at] == ';') {
            ++at;
            values.push_back(Number(body, at));
          }
          if (values.size() != 4 || values[0] != 2) return Fail(error, "bad colour definition");
          registers_[colour] = {values[1], values[2], values[3]};
        }
      } else if (ch == '!') {
        ++at;
        int count = Number(body, at);
        if (at >= body.size()) return Fail(error, "repeat without sixel");
        Paint(x, y, body[at++], count, colour, top + imageHeight);
        x += count;
      } else if (ch == '$') {
        x = left;
        ++at;
      } else if (ch == '-') {
        x = left;
        y += 6;
        ++at;
      } else if (ch >= 0x3F && ch <= 0x7E) {
        Paint(x, y, ch, 1, colour, top + imageHeight);
        ++x;
        ++at;
      } else {
        return Fail(error, std::string("unexpected sixel byte ") + ch);
      }
    }
    return true;
  }

  void Paint(int x, int y, char sixel, int count, int colour, int bottom) {
    int bits = sixel - 0x3F;
    for (int k = 0; k < 6; ++k) {
      if (!(bits & (1 << k)) || y + k >= bottom || y + k >= height_) continue;
      for (int i = 0; i < count && x + i < width_; ++i) {
        pixels_[static_cast<std::size_t>((y + k) * width_ + x + i)] = colour;
      }
    }
  }

  int width_, height_, cellWidth_, cellHeight_;
  std::vector<int> pixels_;
  int cursorRow_ = 0, cursorColumn_ = 0;
  int images_ = 0;
  int marginResets_ = 0;
  int bottomTouches_ = 0;
  std::map<int, std::vector<int>> registers_;
  std::vector<std::pair<int, int>> sizes_;
};

}  // namespace host::testing
