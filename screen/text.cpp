/*
 * Changes case, removes blanks and limits length, byte by byte.
 */
#include "screen/text.h"

#include <algorithm>

#include "screen/screen_writer.h"

namespace fenro {

char UpperChar(char ch) {
  // Upper case lies 32 below: 'a' (97) becomes 'A' (65). Bytes above 127 fail the range test
  // whether char is signed or not.
  return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch;
}

void UpperText(std::string& text) {
  std::transform(text.begin(), text.end(), text.begin(), UpperChar);
}

void StripBlanks(std::string& text) {
  std::erase(text, ' ');
  if (text.size() > kMaxText) text.resize(kMaxText);
}

void StripBlanksUpper(std::string& text) {
  StripBlanks(text);
  UpperText(text);
}

std::string Cut(const std::string& text, std::size_t limit) {
  return text.size() > limit ? text.substr(0, limit) : text;
}

}  // namespace fenro
