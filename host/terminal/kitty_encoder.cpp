#include "host/terminal/kitty_encoder.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>

namespace host {

namespace {

void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

// libpng reports errors by longjmp, so everything this function owns is plain data and the
// rows are prepared by the caller.
bool WritePng(const Picture& picture, const std::vector<uint8_t>& packedRows, std::size_t rowBytes,
              std::vector<uint8_t>& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, AppendToVector, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height), 1, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[2] = {{0, 0, 0}, {picture.lit.r, picture.lit.g, picture.lit.b}};
  png_set_PLTE(png, info, palette, 2);
  png_set_compression_level(png, 9);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) {
    png_write_row(png, packedRows.data() + static_cast<std::size_t>(y) * rowBytes);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::string Command(const std::string& control, const std::string& payload = {}) {
  std::string out = "\x1b_G" + control;
  if (!payload.empty()) out += ";" + payload;
  return out + "\x1b\\";
}

}  // namespace

std::vector<uint8_t> EncodePng(const Picture& picture) {
  const std::size_t rowBytes = static_cast<std::size_t>(picture.width + 7) / 8;
  std::vector<uint8_t> packed(rowBytes * static_cast<std::size_t>(picture.height), 0);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (picture.Dot(x, y)) {
        packed[static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x / 8)] |=
            static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
  }
  std::vector<uint8_t> out;
  if (!WritePng(picture, packed, rowBytes, out)) out.clear();
  return out;
}

std::vector<uint8_t> EncodeRgb(const Picture& picture) {
  std::vector<uint8_t> out;
  out.reserve(picture.dots.size() * 3);
  for (uint8_t dot : picture.dots) {
    Rgb colour = dot ? picture.lit : Rgb{};
    out.push_back(colour.r);
    out.push_back(colour.g);
    out.push_back(colour.b);
  }
  return out;
}

std::string Base64(const std::vector<uint8_t>& data) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  if (i < data.size()) {
    uint32_t v = uint32_t{data[i]} << 16;
    if (i + 1 < data.size()) v |= uint32_t{data[i + 1]} << 8;
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < data.size() ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

namespace {

// Rows closer than this are sent as one patch: a glyph's empty rows do not split it.
constexpr int kPatchMergeRows = 16;
constexpr std::size_t kSmallPictureDots = 64 * 64;

// The shortest form of a picture: a 1-bit PNG for large ones, RGB compressed with zlib (o=z)
// for small patches, whose dots take fewer bytes than a PNG's chunks, raw RGB for tiny ones.
// Sets `format` to the keys that name it.
std::string Payload(const Picture& picture, const char*& format) {
  std::vector<uint8_t> best = EncodePng(picture);
  format = "f=100";
  // Beyond a few glyphs' dots the PNG is always the shortest; compressing RGB would only cost
  // time.
  if (!best.empty() && picture.dots.size() > kSmallPictureDots) return Base64(best);
  const std::vector<uint8_t> rgb = EncodeRgb(picture);
  if (best.empty() || rgb.size() < best.size()) {
    best = rgb;
    format = "f=24";
  }
  uLongf packedSize = compressBound(static_cast<uLong>(rgb.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, rgb.data(), static_cast<uLong>(rgb.size()),
                Z_BEST_COMPRESSION) == Z_OK &&
      packedSize < best.size()) {
    packed.resize(packedSize);
    best = packed;
    format = "f=24,o=z";
  }
  return Base64(best);
}

// The control keys, then the payload in chunks of at most kKittyChunkBytes.
std::string Chunked(const std::string& control, const std::string& payload) {
  std::string out;
  for (std::size_t at = 0; at < payload.size() || at == 0; at += kKittyChunkBytes) {
    const bool last = at + kKittyChunkBytes >= payload.size();
    const std::string keys =
        (at == 0 ? control + "," : std::string("q=2,")) + (last ? "m=0" : "m=1");
    out += Command(keys, payload.substr(at, kKittyChunkBytes));
  }
  return out;
}

Picture Crop(const Picture& picture, const Region& region) {
  Picture part(region.width, region.height, picture.lit);
  for (int y = 0; y < region.height; ++y) {
    for (int x = 0; x < region.width; ++x) {
      part.SetDot(x, y, picture.Dot(region.x + x, region.y + y));
    }
  }
  return part;
}

}  // namespace

std::string KittyEncoder::Show(const Picture& current, const Picture& previous,
                               const KittyGeometry& geometry) {
  if (current.Empty()) return Leave();
  if (shownId_ != 0 && current == previous) return {};
  if (shownId_ == 0 || previous.Empty() || previous.width != current.width ||
      previous.height != current.height || !(previous.lit == current.lit)) {
    return WholePicture(current, geometry);
  }
  // The shown image stays where it is; its root frame is edited where the dots changed, each
  // patch replacing the pixels under it (X=1), and the frame is shown again. Patches that come
  // to more bytes than the last whole picture give way to a whole one.
  const std::string id = std::to_string(shownId_);
  std::string patches;
  for (const Region& region : ChangedRegions(previous, current, kPatchMergeRows)) {
    const char* format = "";
    const std::string payload = Payload(Crop(current, region), format);
    patches += Chunked("a=f,r=1,X=1,q=2,i=" + id + "," + format + ",x=" + std::to_string(region.x) +
                           ",y=" + std::to_string(region.y) + ",s=" + std::to_string(region.width) +
                           ",v=" + std::to_string(region.height),
                       payload);
    if (patches.size() >= wholeBytes_) return WholePicture(current, geometry);
  }
  return patches + Command("a=a,c=1,q=2,i=" + id);
}

std::string KittyEncoder::WholePicture(const Picture& current, const KittyGeometry& geometry) {
  const char* format = "";
  const std::string payload = Payload(current, format);
  const int id = NextId();
  const std::string control =
      "a=T,q=2,C=1,i=" + std::to_string(id) + "," + format + ",s=" + std::to_string(current.width) +
      ",v=" + std::to_string(current.height) + ",c=" + std::to_string(geometry.columns) +
      ",r=" + std::to_string(geometry.rows);
  std::string out =
      "\x1b"
      "7\x1b[" +
      std::to_string(geometry.originRow + 1) + ";" + std::to_string(geometry.originColumn + 1) +
      "H";
  out += Chunked(control, payload);
  if (shownId_ != 0) out += Command("a=d,d=I,q=2,i=" + std::to_string(shownId_));
  out +=
      "\x1b"
      "8";
  shownId_ = id;
  wholeBytes_ = out.size();
  return out;
}

int KittyEncoder::NextId() const {
  return shownId_ == kKittyFirstImageId ? kKittySecondImageId : kKittyFirstImageId;
}

std::string KittyEncoder::Leave() {
  if (shownId_ == 0) return {};
  std::string out = Command("a=d,d=I,q=2,i=" + std::to_string(shownId_));
  shownId_ = 0;
  return out;
}

}  // namespace host
