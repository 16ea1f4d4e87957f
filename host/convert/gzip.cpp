#include "host/convert/gzip.h"

#include <zlib.h>

#include <string>

#include "font/input_limits.h"
#include "font/source_font.h"

namespace host {
namespace {

constexpr int kGzipWindowBits = 15 + 16;        // a gzip header and trailer, not zlib's own
constexpr int kGzipOrZlibWindowBits = 15 + 32;  // either, told apart by the header

}  // namespace

bool IsGzip(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B;
}

std::vector<uint8_t> Gzip(const std::vector<uint8_t>& plain) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY);
  std::vector<uint8_t> packed(deflateBound(&stream, static_cast<uLong>(plain.size())));
  stream.next_in = const_cast<Bytef*>(plain.data());
  stream.avail_in = static_cast<uInt>(plain.size());
  stream.next_out = packed.data();
  stream.avail_out = static_cast<uInt>(packed.size());
  deflate(&stream, Z_FINISH);  // the bound leaves room for everything in one call
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  return packed;
}

std::vector<uint8_t> Gunzip(const std::vector<uint8_t>& packed) {
  std::vector<uint8_t> plain;
  std::size_t at = 0;
  uint8_t buffer[16384];
  while (at < packed.size()) {
    z_stream stream{};
    if (inflateInit2(&stream, kGzipOrZlibWindowBits) != Z_OK) {
      throw fenro::FormatError(fenro::OffsetText(at), "gzip: zlib cannot start");
    }
    stream.next_in = const_cast<Bytef*>(packed.data() + at);
    stream.avail_in = static_cast<uInt>(packed.size() - at);
    int result = Z_OK;
    bool tooLarge = false;
    while (result == Z_OK) {
      stream.next_out = buffer;
      stream.avail_out = sizeof buffer;
      result = inflate(&stream, Z_NO_FLUSH);
      const std::size_t got = sizeof buffer - stream.avail_out;
      // A small "zip bomb" stops here, as soon as it would unpack past the cap.
      if (plain.size() + got > fenro::kLargestFontFile) {
        tooLarge = true;
        break;
      }
      plain.insert(plain.end(), buffer, buffer + got);
    }
    const std::size_t faultAt = at + stream.total_in;
    const std::string reason = stream.msg ? stream.msg : "";
    inflateEnd(&stream);
    if (tooLarge) {
      throw fenro::FormatError(fenro::OffsetText(faultAt),
                               "gzip: unpacks to more than " + fenro::FontFileCapText());
    }
    if (result != Z_STREAM_END) {
      throw fenro::FormatError(fenro::OffsetText(faultAt),
                               reason.empty() ? "gzip: the data are cut short" : "gzip: " + reason);
    }
    at = faultAt;
    // Members may follow one another, as gzip -d reads them all; anything else after a member
    // is a damaged file (or one padded by some other tool) and is refused, not dropped unseen.
    if (at < packed.size() &&
        !(packed.size() - at >= 2 && packed[at] == 0x1F && packed[at + 1] == 0x8B)) {
      throw fenro::FormatError(fenro::OffsetText(at),
                               "gzip: " + std::to_string(packed.size() - at) +
                                   " bytes after the last member that are no gzip member");
    }
  }
  return plain;
}

}  // namespace host
