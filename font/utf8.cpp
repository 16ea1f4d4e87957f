/*
 * Converts between code points and UTF-8 bytes, one character at a time. Decoding takes the
 * expected length from the lead byte, gathers continuation bytes, then checks the value; both
 * AppendUtf8 forms share one encoder.
 */
#include "font/utf8.h"

namespace fenro {
namespace {

// The bytes of code's UTF-8 form in out; returns how many.
std::size_t Encode(char32_t code, uint8_t (&out)[4]) {
  if (code < 0x80) {
    out[0] = static_cast<uint8_t>(code);
    return 1;
  }
  if (code < 0x800) {
    // U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
    out[0] = static_cast<uint8_t>(0xC0 | code >> 6);
    out[1] = static_cast<uint8_t>(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    out[0] = static_cast<uint8_t>(0xE0 | code >> 12);
    out[1] = static_cast<uint8_t>(0x80 | (code >> 6 & 0x3F));
    out[2] = static_cast<uint8_t>(0x80 | (code & 0x3F));
    return 3;
  }
  out[0] = static_cast<uint8_t>(0xF0 | code >> 18);
  out[1] = static_cast<uint8_t>(0x80 | (code >> 12 & 0x3F));
  out[2] = static_cast<uint8_t>(0x80 | (code >> 6 & 0x3F));
  out[3] = static_cast<uint8_t>(0x80 | (code & 0x3F));
  return 4;
}

}  // namespace

// Zero means no character starts here: 80..BF are continuation bytes, C0 and C1 could only begin
// overlong forms, and F5 up would pass 0x10FFFF.
std::size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

Utf8Character DecodeUtf8(std::span<const uint8_t> bytes, std::size_t at) {
  // The caller must keep at below the size, as this byte is read unchecked.
  const uint8_t lead = bytes[at];
  const std::size_t expected = Utf8Length(lead);
  Utf8Character result;
  if (expected == 0) return result;
  // The mask drops the length marker: 0x1F for two bytes, 0x0F for three, 0x07 for four.
  char32_t value = expected == 1 ? lead : lead & (0x7Fu >> expected);
  while (result.length < expected && at + result.length < bytes.size() &&
         (bytes[at + result.length] & 0xC0) == 0x80) {
    value = value << 6 | (bytes[at + result.length] & 0x3Fu);
    ++result.length;
  }
  // Cut short by the end or by a byte that continues nothing: length covers just the bytes
  // accepted, and code keeps its default.
  if (result.length < expected) return result;
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // Lead bytes alone don't rule these out: E0 80 80 is an overlong 0, ED A0 80 the surrogate D800,
  // F4 90 80 80 is 0x110000.
  if (value < kSmallest[expected] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
    return result;
  }
  result.code = value;
  return result;
}

Utf8Character DecodeUtf8(std::string_view text, std::size_t at) {
  return DecodeUtf8(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), at);
}

void AppendUtf8(std::string& text, char32_t code) {
  uint8_t bytes[4];
  // Encode fills the array while the arguments are evaluated, before append reads it.
  text.append(reinterpret_cast<const char*>(bytes), Encode(code, bytes));
}

void AppendUtf8(std::vector<uint8_t>& bytes, char32_t code) {
  uint8_t encoded[4];
  bytes.insert(bytes.end(), encoded, encoded + Encode(code, encoded));
}

}  // namespace fenro
