#include "font/quote_input.h"

namespace fenro {
namespace {

// The length of the valid UTF-8 character at text[at], or 0 when its bytes are not one:
// overlong forms, surrogates and code points past U+10FFFF are not UTF-8 either.
std::size_t CharacterLength(std::string_view text, std::size_t at, char32_t& ch) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
  if (length == 0 || at + length > text.size()) return 0;
  ch = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    ch = ch << 6 | (next & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (ch < kSmallest[length] || (ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF) return 0;
  return length;
}

bool IsControl(char32_t ch) {
  return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F);
}

// Walks the text a character at a time: a valid one whole, any other byte on its own.
class Characters {
 public:
  explicit Characters(std::string_view text) : text_(text) {}
  bool Done() const { return at_ >= text_.size(); }
  // Appends the next character, escaped where it must be, to out (unless out is null).
  void Next(std::string* out) {
    char32_t ch = 0;
    std::size_t length = CharacterLength(text_, at_, ch);
    const bool escaped = length == 0 || IsControl(ch);
    if (length == 0) length = 1;
    if (out) {
      for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text_[at_ + i]);
        if (escaped) {
          static const char kHex[] = "0123456789abcdef";
          *out += "\\x";
          *out += kHex[byte >> 4];
          *out += kHex[byte & 0x0F];
        } else {
          *out += static_cast<char>(byte);
        }
      }
    }
    at_ += length;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::string QuoteInput(std::string_view text, std::size_t longest) {
  std::size_t count = 0;
  for (Characters walk(text); !walk.Done(); walk.Next(nullptr)) ++count;
  const std::size_t half = longest / 2;
  const bool cut = count > longest;
  std::string out;
  std::size_t index = 0;
  for (Characters walk(text); !walk.Done(); ++index) {
    const bool kept = !cut || index < half || index >= count - half;
    if (cut && index == half) out += "...";
    walk.Next(kept ? &out : nullptr);
  }
  return out;
}

}  // namespace fenro
