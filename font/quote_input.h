// Text taken from input (a file's contents, a file name, an option's value) as a message may
// show it: nothing in it can reach the terminal as a control sequence, and a long piece cannot
// flood the screen.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fenro {

// The characters a quoted piece keeps, at most: as many from its start and its end.
inline constexpr std::size_t kLongestQuote = 200;
// The characters of a whole message line at most, quoted again as it is written: room for a few
// quoted pieces, each escaped whole.
inline constexpr std::size_t kLongestMessageLine = 4096;

// The text with every control character (C0, DEL and the C1 range) and every byte that is not
// part of valid UTF-8 written as \xNN (the bytes of a C1 character each), and, when it has more
// than longest characters, only its first and last longest / 2 characters around "...". Valid
// text without control characters comes back as it is, so quoting twice changes nothing more.
// Adds no quote marks.
std::string QuoteInput(std::string_view text, std::size_t longest = kLongestQuote);

}  // namespace fenro
