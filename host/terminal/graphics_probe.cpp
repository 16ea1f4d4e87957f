/*
 * Sorts the terminal's input, byte by byte, into replies to the graphics query and everything
 * else. The state and the partial sequence are kept between calls to Feed. A finished sequence
 * goes to EndCsi or EndApc, which record what it reports; a CSI sequence that is no reply joins
 * the typed bytes. TakeTyped hands those bytes over.
 */
#include "host/terminal/graphics_probe.h"

#include <charconv>
#include <vector>

namespace host {

namespace {

constexpr char kEsc = 0x1B;

// An empty or unreadable field counts as 0, because from_chars then leaves the value alone. The
// result is never empty: "" gives {0} and "4;" gives {4, 0}.
std::vector<int> Parameters(std::string_view text) {
  std::vector<int> values;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find(';', at);
    if (end == std::string_view::npos) end = text.size();
    int value = 0;
    std::from_chars(text.data() + at, text.data() + end, value);
    values.push_back(value);
    at = end + 1;
  }
  return values;
}

}  // namespace

std::string GraphicsProbeQuery() {
  return std::string(kKittyQuery) + std::string(kCellSizeQuery) +
         std::string(kDeviceAttributesQuery);
}

void GraphicsProbe::Feed(std::string_view bytes) {
  for (char ch : bytes) Take(ch);
}

void GraphicsProbe::Take(char ch) {
  switch (state_) {
    case State::Ground:
      if (ch == kEsc) {
        sequence_.assign(1, ch);
        state_ = State::Escape;
      } else {
        typed_ += ch;
      }
      return;
    case State::Escape:
      sequence_ += ch;
      if (ch == '[') {
        state_ = State::Csi;
      } else if (ch == '_') {
        state_ = State::Apc;
      } else {
        typed_ += sequence_;  // Esc and a key (an Alt key): typed, not a reply
        sequence_.clear();
        state_ = State::Ground;
      }
      return;
    case State::Csi:
      sequence_ += ch;
      // Digits, ';' and '?' lie below this range, so parameters never end the sequence early.
      if (ch >= 0x40 && ch <= 0x7E) EndCsi();
      return;
    case State::Apc:
      sequence_ += ch;
      if (ch == kEsc) state_ = State::ApcEscape;
      return;
    case State::ApcEscape:
      sequence_ += ch;
      if (ch == '\\') {
        EndApc();
      } else {
        // A second Esc may itself begin the terminator, so Esc Esc backslash still ends the reply.
        state_ = ch == kEsc ? State::ApcEscape : State::Apc;
      }
      return;
  }
}

void GraphicsProbe::EndCsi() {
  std::string_view body(sequence_);
  body.remove_prefix(2);  // ESC [
  char final = body.back();
  body.remove_suffix(1);
  bool reply = false;
  if (final == 'c' && !body.empty() && body.front() == '?') {
    for (int value : Parameters(body.substr(1))) {
      if (value == 4) support_.sixel = true;
    }
    complete_ = true;
    reply = true;
  } else if (final == 't') {
    std::vector<int> values = Parameters(body);
    // Height comes before width: ESC [ 6 ; 20 ; 10 t means cells 20 high and 10 wide.
    if (values.size() == 3 && values[0] == 6) {
      support_.cellHeight = values[1];
      support_.cellWidth = values[2];
      reply = true;
    }
  } else if (final == 'R' && !complete_) {
    // A cursor position report; asked for before the device attributes, so it comes first.
    std::vector<int> values = Parameters(body);
    // A bare ESC [ R yields one parameter, so it stays a typed key.
    if (values.size() == 2 && values[0] > 0) {
      reportedRow_ = values[0];
      reply = true;
    }
  }
  if (!reply) typed_ += sequence_;  // a key's sequence (an arrow, a function key)
  sequence_.clear();
  state_ = State::Ground;
}

void GraphicsProbe::EndApc() {
  std::string_view body(sequence_);
  body.remove_prefix(2);  // ESC _
  body.remove_suffix(2);  // ESC backslash
  if (!body.empty() && body.front() == 'G') {
    std::size_t semicolon = body.find(';');
    // The count leaves out the G: in "Gi=31;OK" the semicolon is at 5, so four characters remain,
    // "i=31".
    std::string_view control =
        body.substr(1, semicolon == std::string_view::npos ? body.npos : semicolon - 1);
    std::string_view message =
        semicolon == std::string_view::npos ? std::string_view() : body.substr(semicolon + 1);
    bool ourQuery = false;
    for (std::size_t at = 0; at <= control.size();) {
      std::size_t end = control.find(',', at);
      if (end == std::string_view::npos) end = control.size();
      if (control.substr(at, end - at) == "i=31") ourQuery = true;
      at = end + 1;
    }
    if (ourQuery && message == "OK" && !complete_) support_.kitty = true;
  }
  // Unlike a CSI sequence, an APC string is dropped even when it is not our reply.
  sequence_.clear();
  state_ = State::Ground;
}

std::string GraphicsProbe::TakeTyped(bool finished) {
  if (finished && !sequence_.empty()) {
    typed_ += sequence_;
    sequence_.clear();
    state_ = State::Ground;
  }
  std::string typed;
  // The swap empties typed_, so each byte is handed over once.
  typed.swap(typed_);
  return typed;
}

}  // namespace host
