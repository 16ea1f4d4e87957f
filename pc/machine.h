// The emulated PC that FENRO runs on: display memory B000h-BFFFh, the colour, monochrome and
// Hercules adapters with their ports, the BIOS video and equipment services, the keyboard, the
// speaker, a millisecond clock, and DOS (arguments, environment, current directory, drive C:,
// exit). Front-ends (host/) show this machine and feed its keyboard; the program reaches it only
// through the console and machine services of screen/console.h.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pc {

class FrontEnd;
class DosDrive;

enum class Adapter { Colour, Mono, Hercules };

// Thrown by ExitProgram and by Ctrl-Break; the host catches it and ends the process.
struct ProgramExit {
  int code;
};

// One tone the speaker played: frequency in Hz and duration in milliseconds of machine time.
struct Tone {
  int frequency;
  int64_t ms;
  bool operator==(const Tone&) const = default;
};

// What the display shows at this moment.
enum class DisplayForm { Text, CgaGraphics, HerculesGraphics };

// A keyboard entry: a console read (0..255) or Ctrl-Break.
inline constexpr int kBreakKey = -1;
// The exit status of a run ended by Ctrl-Break, as a shell reports an interrupted command.
inline constexpr int kBreakExitCode = 130;

inline constexpr uint16_t kColourSegment = 0xB800;
inline constexpr uint16_t kMonoSegment = 0xB000;
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kCgaWidth = 640;
inline constexpr int kCgaHeight = 200;
inline constexpr int kHerculesWidth = 720;
inline constexpr int kHerculesHeight = 348;

class Machine {
 public:
  struct Options {
    Adapter adapter = Adapter::Colour;
    std::vector<std::string> arguments;    // DOS program arguments, each a run of chars above 20h
    std::vector<std::string> environment;  // "NAME=value" entries in order
  };

  explicit Machine(Options options);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // --- Wiring ---
  void SetFrontEnd(FrontEnd* front) { front_ = front; }
  FrontEnd* GetFrontEnd() const { return front_; }
  void SetDrive(std::unique_ptr<DosDrive> drive);
  DosDrive* Drive() const { return drive_.get(); }
  Adapter GetAdapter() const { return adapter_; }

  // --- Display memory: 64 KiB for segments B000h..BFFFh. Out-of-range access is dropped. ---
  uint8_t Peek(uint16_t segment, uint16_t offset) const;
  void Poke(uint16_t segment, uint16_t offset, uint8_t value);
  // Text cells from segment:offset on, each character of chars followed by attr, and a run of
  // one byte value, as string moves write them: the same as a Poke of each byte in turn, offsets
  // wrapping within the segment, but done at once when the whole run lies in what the display
  // shows and no watch is set.
  void PokeCells(uint16_t segment, uint16_t offset, const uint8_t* chars, std::size_t count,
                 uint8_t attr);
  void FillBlock(uint16_t segment, uint16_t offset, uint8_t value, std::size_t size);
  const std::array<uint8_t, 0x10000>& Memory() const { return memory_; }
  // Called with every Poke before it lands or is dropped, so a check can see where the program
  // writes. Empty unless set; costs one test per write when empty.
  using WriteWatch = std::function<void(uint16_t segment, uint16_t offset)>;
  void SetWriteWatch(WriteWatch watch) { writeWatch_ = std::move(watch); }
  // The writes that missed what the display showed at the time (see OnDisplay), dropped ones
  // included: how many, and where the first went. Kept on every machine, so a check can look
  // once per key wait instead of watching every write.
  struct StrayWrites {
    uint64_t count = 0;
    uint16_t segment = 0;
    uint16_t offset = 0;
  };
  const StrayWrites& Strays() const { return strays_; }

  // --- Ports ---
  uint8_t ReadPort(uint16_t port);
  void WritePort(uint16_t port, uint8_t value);
  uint8_t CrtcRegister(int index) const { return crtc_[index & 15]; }
  uint8_t HerculesModeControl() const { return port3b8_; }
  uint8_t HerculesConfig() const { return port3bf_; }

  // --- BIOS video and equipment ---
  void SetVideoMode(int mode);  // 3, 7: text; 6: 640 x 200 graphics. Clears that mode's memory.
  int VideoMode() const { return mode_; }
  void SetCursorShape(uint16_t shape);
  uint16_t CursorShape() const { return cursorShape_; }
  void SetCursorPosition(int column, int row);  // 0-based
  int CursorColumn() const { return cursorColumn_; }
  int CursorRow() const { return cursorRow_; }
  void SetBackgroundColour(int colour);  // in mode 6: the colour of lit dots
  int BackgroundColour() const { return background_; }
  void WriteDot(int x, int y, int colour);  // mode 6 only; outside 640 x 200 dropped
  uint16_t EquipmentWord() const;
  // The segment of the text screen the adapter shows: B800h colour, B000h monochrome.
  uint16_t TextSegment() const;

  // --- What the display shows (for front-ends and tests) ---
  DisplayForm Form() const;
  uint8_t TextChar(int column, int row) const;
  uint8_t TextAttr(int column, int row) const;
  // Whether segment:offset lies in the memory the display shows in its present form: the text
  // page's 4000 bytes, the CGA picture, or a Hercules page.
  bool OnDisplay(uint16_t segment, uint16_t offset) const;
  bool CgaDot(int x, int y) const;       // mode 6 picture, interlaced rows at B800h
  bool HerculesDot(int x, int y) const;  // the Hercules page that port 3B8h shows
  // Bumped on every change that can alter what the display shows, so a front-end can skip an
  // unchanged present cheaply.
  uint64_t DisplayGeneration() const { return generation_; }
  // The display generation of the last write that reached each row of the text page (0-24), so
  // a front-end passes over the rows no write has reached since it last looked.
  uint64_t TextRowGeneration(int row) const { return textRowGeneration_[row]; }

  // --- Keyboard: a queue of console reads; an extended key is 0 and then its scan code. ---
  void PushKey(uint8_t code);
  void PushExtendedKey(uint8_t scan);
  void PushBreak();
  // Puts reads into the queue right after its first key (one read, or an extended key's two),
  // ahead of any keys queued behind that one, as a keyboard stuffer fills the BIOS buffer; into
  // an empty queue they go first.
  void TypeAfterFirstKey(const std::vector<uint8_t>& codes);
  bool KeyWaiting() const { return !keyboard_.empty(); }
  // Blocks (through the front-end) until a read is queued. Ctrl-Break throws ProgramExit.
  uint8_t ReadKey();

  // --- Clock and speaker ---
  int64_t NowMs() const { return clockMs_; }
  void Wait(int ms);  // presents, then lets ms of machine time pass (real time in a terminal)
  void ToneOn(int frequency);
  void ToneOff();
  // The tones completed since the last call.
  std::vector<Tone> TakeTones();
  bool ToneSounding() const { return toneFrequency_ != 0; }

  // --- DOS ---
  const std::vector<std::string>& Arguments() const { return arguments_; }
  // NUL-terminated name=value entries, then an empty entry (a second NUL).
  const std::vector<uint8_t>& EnvironmentBlock() const { return environment_; }
  std::string CurrentDirectory() const;  // "C:\" plus the drive's current path
  [[noreturn]] void ExitProgram(int code);

 private:
  void Touch() { ++generation_; }
  // Touch for a write to the display area's bytes first..last (linear indexes), marking the rows
  // of the text page it reaches.
  void TouchMemory(std::size_t first, std::size_t last);
  // Whether all size bytes from segment:offset lie in what the display shows, without wrapping.
  bool BlockOnDisplay(uint16_t segment, uint16_t offset, std::size_t size) const;
  void FinishTone();

  Adapter adapter_;
  FrontEnd* front_ = nullptr;
  std::unique_ptr<DosDrive> drive_;
  std::array<uint8_t, 0x10000> memory_{};
  WriteWatch writeWatch_;
  StrayWrites strays_;
  uint64_t generation_ = 0;
  std::array<uint64_t, kTextRows> textRowGeneration_{};

  int mode_ = 3;
  uint16_t cursorShape_ = 0x0607;
  int cursorColumn_ = 0;
  int cursorRow_ = 0;
  int background_ = 0;
  bool status3da_ = false;
  bool status3ba_ = false;
  uint8_t port3b8_ = 0x28;
  uint8_t port3bf_ = 0;
  uint8_t crtcIndex_ = 0;
  std::array<uint8_t, 16> crtc_{};

  std::deque<int> keyboard_;

  int64_t clockMs_ = 0;
  int toneFrequency_ = 0;
  int64_t toneStart_ = 0;
  std::vector<Tone> tones_;

  std::vector<std::string> arguments_;
  std::vector<uint8_t> environment_;
};

}  // namespace pc
