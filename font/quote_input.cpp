#include "font/quote_input.h"

#include "font/utf8.h"

namespace fenro {
namespace {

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
    const Utf8Character ch = DecodeUtf8(text_, at_);
    const bool escaped = !ch.code || IsControl(*ch.code);
    const std::size_t length = ch.code ? ch.length : 1;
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
