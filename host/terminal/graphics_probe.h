// What the terminal can show, from its replies to a short query: the kitty graphics query, the
// cell size in pixels and the primary device attributes, asked in that order. Every terminal
// answers the device attributes, so that reply ends the probe; a kitty "OK" before it means the
// kitty protocol, parameter 4 in it means sixel. Parsing only: the front-end writes the query,
// feeds what it reads, and stops after a short time even without an answer.
#pragma once

#include <string>
#include <string_view>

namespace host {

// The kitty query: a 1 x 1 image that is only checked (a=q), with its own id.
inline constexpr std::string_view kKittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
inline constexpr std::string_view kCellSizeQuery = "\x1b[16t";
inline constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";

// The three queries in the order the probe expects their replies.
std::string GraphicsProbeQuery();

struct GraphicsSupport {
  bool sixel = false;
  bool kitty = false;
  int cellWidth = 0;  // pixels; 0 when the terminal did not say
  int cellHeight = 0;
};

class GraphicsProbe {
 public:
  // Takes bytes as they arrive; a reply may be split anywhere.
  void Feed(std::string_view bytes);
  // The device-attributes reply has arrived: nothing more to wait for.
  bool Complete() const { return complete_; }
  const GraphicsSupport& Support() const { return support_; }
  // The row of the last cursor position report (CSI row ; column R), 1-based; 0 when none came.
  int ReportedRow() const { return reportedRow_; }
  // Bytes that were no part of a reply (keys typed during the probe), in the order they came.
  // `finished`: the probe is over, so a sequence still being read is handed over as typed too.
  std::string TakeTyped(bool finished = false);

 private:
  enum class State { Ground, Escape, Csi, Apc, ApcEscape };
  void Take(char ch);
  void EndCsi();
  void EndApc();

  State state_ = State::Ground;
  std::string sequence_;  // the escape sequence being read, from its ESC
  std::string typed_;
  GraphicsSupport support_;
  int reportedRow_ = 0;
  bool complete_ = false;
};

}  // namespace host
