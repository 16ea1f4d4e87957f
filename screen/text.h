// Text operations on the program's byte strings (characters of code page 437).
#pragma once

#include <string>

namespace fenro {

// In place: a..z become A..Z; all other bytes stay.
void UpperText(std::string& text);
// In place: every blank is removed; the result holds at most 240 characters.
void StripBlanks(std::string& text);
void StripBlanksUpper(std::string& text);
// The text cut to the 240 characters a working string holds.
std::string Cut(const std::string& text, std::size_t limit = 240);
char UpperChar(char ch);

}  // namespace fenro
