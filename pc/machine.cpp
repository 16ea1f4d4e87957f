/*
 * Emulates a PC's display memory, adapter ports, keyboard queue, speaker and clock, with time
 * moving only in Wait. The program's memory writes go through Poke or its block forms, which store
 * the bytes, raise a generation count and stamp the text rows they reach, so a front-end can tell
 * what to redraw. Adapter, video mode and port 3B8h together decide the display form, and that
 * form decides which writes count as strays. ReadKey takes queued keys and waits through the
 * front-end when there are none.
 */
#include "pc/machine.h"

#include <algorithm>
#include <cstring>

#include "pc/dos_drive.h"
#include "pc/front_end.h"

namespace pc {

namespace {

constexpr uint16_t kMemoryBase = 0xB000;
constexpr std::size_t kTextBytes = kTextColumns * kTextRows * 2;
constexpr std::size_t kCgaBytes = 0x4000;
constexpr uint8_t kMdaTextMode = 0x29;  // mode control for 80 x 25 text, display on, blink

// Linear index into the 64 KiB display area, or -1 outside it.
long Linear(uint16_t segment, uint16_t offset) {
  // A segment below B000h misses even where its offset would reach the area. B800:0010 gives 800h
  // * 16 + 10h = 8010h; B800:8000 gives 10000h and so -1.
  if (segment < kMemoryBase) return -1;
  long index = (static_cast<long>(segment) - kMemoryBase) * 16 + offset;
  return index < 0x10000 ? index : -1;
}

}  // namespace

Machine::Machine(Options options)
    : adapter_(options.adapter), arguments_(std::move(options.arguments)) {
  // Entries "A=1" and "B=2" become A=1, NUL, B=2, NUL and the closing NUL.
  for (const std::string& entry : options.environment) {
    environment_.insert(environment_.end(), entry.begin(), entry.end());
    environment_.push_back(0);
  }
  environment_.push_back(0);
  port3b8_ = kMdaTextMode;
  SetVideoMode(adapter_ == Adapter::Colour ? 3 : 7);
}

Machine::~Machine() = default;

void Machine::SetDrive(std::unique_ptr<DosDrive> drive) {
  drive_ = std::move(drive);
}

uint8_t Machine::Peek(uint16_t segment, uint16_t offset) const {
  long index = Linear(segment, offset);
  return index < 0 ? 0xFF : memory_[static_cast<std::size_t>(index)];
}

void Machine::Poke(uint16_t segment, uint16_t offset, uint8_t value) {
  // The watch and the stray count come before the range check, so dropped writes are seen too.
  // Only the first miss leaves its address.
  if (writeWatch_) writeWatch_(segment, offset);
  if (!OnDisplay(segment, offset) && strays_.count++ == 0) {
    strays_.segment = segment;
    strays_.offset = offset;
  }
  long index = Linear(segment, offset);
  if (index < 0) return;
  memory_[static_cast<std::size_t>(index)] = value;
  TouchMemory(static_cast<std::size_t>(index), static_cast<std::size_t>(index));
}

void Machine::TouchMemory(std::size_t first, std::size_t last) {
  Touch();
  const std::size_t base = static_cast<std::size_t>(TextSegment() - kMemoryBase) * 16;
  if (last < base || first >= base + kTextBytes) return;
  constexpr std::size_t kRowBytes = kTextColumns * 2;
  // Rows are 160 bytes, so a write to page bytes 159 and 160 stamps rows 0 and 1. Both ends are
  // clipped to the page, which keeps the rows within 0 to 24.
  const std::size_t firstRow = first > base ? (first - base) / kRowBytes : 0;
  const std::size_t lastRow = std::min(last - base, kTextBytes - 1) / kRowBytes;
  for (std::size_t row = firstRow; row <= lastRow; ++row) textRowGeneration_[row] = generation_;
}

// An empty run is refused before size - 1 can wrap below zero, and a run past FFFFh because its
// offsets would start again at 0. Testing the two ends is then enough.
bool Machine::BlockOnDisplay(uint16_t segment, uint16_t offset, std::size_t size) const {
  // What the display shows is one run of offsets from 0 in each of its segments.
  return size > 0 && offset + size <= 0x10000 && OnDisplay(segment, offset) &&
         OnDisplay(segment, static_cast<uint16_t>(offset + size - 1));
}

void Machine::PokeCells(uint16_t segment, uint16_t offset, const uint8_t* chars, std::size_t count,
                        uint8_t attr) {
  // Going byte by byte keeps what the direct path leaves out: a watch call per byte, stray
  // counting and wrapping offsets.
  if (writeWatch_ || !BlockOnDisplay(segment, offset, count * 2)) {
    for (std::size_t i = 0; i < count; ++i) {
      Poke(segment, static_cast<uint16_t>(offset + 2 * i), chars[i]);
      Poke(segment, static_cast<uint16_t>(offset + 2 * i + 1), attr);
    }
    return;
  }
  const auto start = static_cast<std::size_t>(Linear(segment, offset));
  uint8_t* cell = memory_.data() + start;
  // Four cells at a time, read and written as whole blocks: under the sanitizers every access
  // is checked, and a check per block costs far less than one per byte.
  std::size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    uint8_t four[4];
    std::memcpy(four, chars + i, sizeof four);
    const uint8_t cells[8] = {four[0], attr, four[1], attr, four[2], attr, four[3], attr};
    std::memcpy(cell + 2 * i, cells, sizeof cells);
  }
  for (; i < count; ++i) {
    cell[2 * i] = chars[i];
    cell[2 * i + 1] = attr;
  }
  // One touch covers the run, so the generation rises once here instead of once per byte. The last
  // index is inclusive.
  TouchMemory(start, start + count * 2 - 1);
}

void Machine::FillBlock(uint16_t segment, uint16_t offset, uint8_t value, std::size_t size) {
  if (writeWatch_ || !BlockOnDisplay(segment, offset, size)) {
    for (std::size_t i = 0; i < size; ++i) Poke(segment, static_cast<uint16_t>(offset + i), value);
    return;
  }
  const auto start = static_cast<std::size_t>(Linear(segment, offset));
  std::fill_n(memory_.begin() + static_cast<long>(start), size, value);
  TouchMemory(start, start + size - 1);
}

uint8_t Machine::ReadPort(uint16_t port) {
  switch (port) {
    case 0x3DA:  // colour status: retrace (bit 3) and display enable (bit 0) flip on every read
      if (adapter_ != Adapter::Colour) return 0xFF;
      // The first read gives 09h, the next 00h and so on, so a loop polling for either state ends
      // within two reads.
      status3da_ = !status3da_;
      return status3da_ ? 0x09 : 0x00;
    case 0x3BA:  // monochrome status: bit 7 (vertical sync) moves only on a Hercules card
      if (adapter_ == Adapter::Colour) return 0xFF;
      if (adapter_ == Adapter::Hercules) status3ba_ = !status3ba_;
      return status3ba_ ? 0xF0 : 0x70;
    case 0x3B4:
      return crtcIndex_;
    case 0x3B5:
      // The index port keeps the whole byte; the mask keeps each use inside the 16 registers, so
      // index 12h reaches register 2.
      return crtc_[crtcIndex_ & 15];
    case 0x3B8:
      return port3b8_;
    case 0x3BF:
      return port3bf_;
    default:
      return 0xFF;
  }
}

void Machine::WritePort(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x3B4:
      crtcIndex_ = value;
      break;
    case 0x3B5:
      crtc_[crtcIndex_ & 15] = value;
      break;
    case 0x3B8:
      // The configuration switch gates graphics (bit 0) and the second page (bit 1).
      if (!(port3bf_ & 0x01)) value &= static_cast<uint8_t>(~0x02);
      // The switch filters a mode value only as it is written, so port 3BFh has to be set first.
      // With 3BFh at 01h, writing 8Ah stores 0Ah: graphics stays, the page bit goes.
      if (!(port3bf_ & 0x02)) value &= static_cast<uint8_t>(~0x80);
      port3b8_ = value;
      Touch();
      break;
    case 0x3BF:
      port3bf_ = value;
      break;
    default:
      break;
  }
}

void Machine::SetVideoMode(int mode) {
  if (adapter_ != Adapter::Colour) {
    mode = 7;  // a monochrome BIOS knows only 80 x 25 monochrome text
    // This clears bit 1, which takes a Hercules card out of graphics.
    port3b8_ = kMdaTextMode;
  } else if (mode != 6) {
    mode = 3;
  }
  mode_ = mode;
  if (mode == 6) {
    std::fill_n(memory_.begin() + (kColourSegment - kMemoryBase) * 16, kCgaBytes, uint8_t{0});
    background_ = 15;
  } else {
    std::size_t base = (TextSegment() - kMemoryBase) * 16;
    for (std::size_t i = 0; i < kTextBytes; i += 2) {
      memory_[base + i] = 0x20;
      memory_[base + i + 1] = 0x07;
    }
  }
  cursorColumn_ = 0;
  cursorRow_ = 0;
  cursorShape_ = adapter_ == Adapter::Colour ? 0x0607 : 0x0B0C;
  // Touching the whole area stamps all the text rows, as the form shown may have changed too.
  TouchMemory(0, memory_.size() - 1);
}

void Machine::SetCursorShape(uint16_t shape) {
  cursorShape_ = shape;
  Touch();
}

void Machine::SetCursorPosition(int column, int row) {
  cursorColumn_ = std::clamp(column, 0, kTextColumns - 1);
  cursorRow_ = std::clamp(row, 0, kTextRows - 1);
  Touch();
}

void Machine::SetBackgroundColour(int colour) {
  background_ = colour & 0x1F;
  Touch();
}

void Machine::WriteDot(int x, int y, int colour) {
  if (mode_ != 6 || x < 0 || y < 0 || x >= kCgaWidth || y >= kCgaHeight) return;
  // Even rows start at 0 and odd rows at 2000h, 80 bytes each, leftmost dot in the top bit. Dot
  // (10, 3) is at 2000h + 80 + 1 = 2051h under mask 20h.
  uint16_t offset = static_cast<uint16_t>(0x2000 * (y & 1) + 80 * (y >> 1) + x / 8);
  uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
  uint8_t byte = Peek(kColourSegment, offset);
  // Bit 7 asks for an inversion, so 81h written twice restores the dot, and 80h leaves it alone.
  if (colour & 0x80) {
    if (colour & 1) byte ^= bit;
  } else if (colour & 1) {
    byte |= bit;
  } else {
    byte &= static_cast<uint8_t>(~bit);
  }
  Poke(kColourSegment, offset, byte);
}

uint16_t Machine::EquipmentWord() const {
  return adapter_ == Adapter::Colour ? 0x0020 : 0x0030;
}

uint16_t Machine::TextSegment() const {
  return adapter_ == Adapter::Colour ? kColourSegment : kMonoSegment;
}

DisplayForm Machine::Form() const {
  if (adapter_ == Adapter::Hercules && (port3b8_ & 0x02)) return DisplayForm::HerculesGraphics;
  if (adapter_ == Adapter::Colour && mode_ == 6) return DisplayForm::CgaGraphics;
  return DisplayForm::Text;
}

uint8_t Machine::TextChar(int column, int row) const {
  return Peek(TextSegment(), static_cast<uint16_t>(row * 160 + column * 2));
}

uint8_t Machine::TextAttr(int column, int row) const {
  return Peek(TextSegment(), static_cast<uint16_t>(row * 160 + column * 2 + 1));
}

bool Machine::OnDisplay(uint16_t segment, uint16_t offset) const {
  switch (Form()) {
    case DisplayForm::Text:
      // The segment is compared by value: B801:0000 is byte 16 of the colour page and still counts
      // as a miss.
      return segment == TextSegment() && offset < kTextBytes;
    case DisplayForm::CgaGraphics:
      return segment == kColourSegment && offset < kCgaBytes;
    case DisplayForm::HerculesGraphics:
      return (segment == kMonoSegment || segment == kColourSegment) && offset < 0x8000;
  }
  return false;
}

bool Machine::CgaDot(int x, int y) const {
  if (x < 0 || y < 0 || x >= kCgaWidth || y >= kCgaHeight) return false;
  uint16_t offset = static_cast<uint16_t>(0x2000 * (y & 1) + 80 * (y >> 1) + x / 8);
  return Peek(kColourSegment, offset) & (0x80 >> (x % 8));
}

bool Machine::HerculesDot(int x, int y) const {
  if (x < 0 || y < 0 || x >= kHerculesWidth || y >= kHerculesHeight) return false;
  if (!(port3b8_ & 0x08)) return false;  // display switched off
  uint16_t segment = (port3b8_ & 0x80) ? kColourSegment : kMonoSegment;
  // Each of four banks of 2000h bytes holds every fourth row, 90 bytes a row. The last dot, (719,
  // 347), is at 6000h + 86 * 90 + 89 = 32405, still below 8000h.
  uint16_t offset = static_cast<uint16_t>(0x2000 * (y % 4) + 90 * (y / 4) + x / 8);
  return Peek(segment, offset) & (0x80 >> (x % 8));
}

void Machine::PushKey(uint8_t code) {
  keyboard_.push_back(code);
}

void Machine::PushExtendedKey(uint8_t scan) {
  keyboard_.push_back(0);
  keyboard_.push_back(scan);
}

void Machine::PushBreak() {
  keyboard_.push_back(kBreakKey);
}

void Machine::TypeAfterFirstKey(const std::vector<uint8_t>& codes) {
  std::size_t at = 0;
  // A leading 0 with something after it is an extended key and stays whole: into 0, 59, 65 the
  // codes go before 65. A lone 0 counts as one read.
  if (!keyboard_.empty()) at = keyboard_.front() == 0 && keyboard_.size() > 1 ? 2 : 1;
  keyboard_.insert(keyboard_.begin() + static_cast<std::ptrdiff_t>(at), codes.begin(), codes.end());
}

uint8_t Machine::ReadKey() {
  while (keyboard_.empty()) {
    // With no front-end to ask for a key the loop would never end, so the program exits with
    // status 3.
    if (!front_) ExitProgram(3);
    front_->WaitForKey(*this);
  }
  int read = keyboard_.front();
  keyboard_.pop_front();
  if (read == kBreakKey) {
    keyboard_.clear();
    throw ProgramExit{kBreakExitCode};
  }
  return static_cast<uint8_t>(read);
}

void Machine::Wait(int ms) {
  if (ms <= 0) return;
  // The front-end sleeps before the clock moves, so NowMs still gives the old time during the
  // call.
  if (front_) front_->Sleep(*this, ms);
  clockMs_ += ms;
}

void Machine::FinishTone() {
  // A tone that ends in the millisecond it began is not recorded. The frequency stays set, so the
  // caller has to replace or clear it next.
  if (toneFrequency_ != 0 && clockMs_ > toneStart_) {
    tones_.push_back(Tone{toneFrequency_, clockMs_ - toneStart_});
  }
}

void Machine::ToneOn(int frequency) {
  if (frequency <= 0) {
    ToneOff();
    return;
  }
  bool wasSilent = toneFrequency_ == 0;
  // Has to run before the frequency and start change, as it reads both. 440 for 100 ms, then 880
  // for 50 ms, then ToneOff gives {440, 100} and {880, 50}.
  FinishTone();
  toneFrequency_ = frequency;
  toneStart_ = clockMs_;
  if (wasSilent && front_) front_->ToneChanged(*this, frequency);
}

void Machine::ToneOff() {
  bool wasSounding = toneFrequency_ != 0;
  FinishTone();
  toneFrequency_ = 0;
  if (wasSounding && front_) front_->ToneChanged(*this, 0);
}

std::vector<Tone> Machine::TakeTones() {
  std::vector<Tone> taken;
  // The swap empties the list; a tone still sounding joins a later batch, once it is finished.
  taken.swap(tones_);
  return taken;
}

std::string Machine::CurrentDirectory() const {
  std::string path = drive_ ? drive_->CurrentPath() : std::string();
  return "C:\\" + path;
}

void Machine::ExitProgram(int code) {
  throw ProgramExit{code};
}

std::string DiskTransferArea::Name() const {
  std::string name;
  // The name starts at byte 30 and ends at a NUL, or at the end of the buffer if there is none.
  for (std::size_t i = 30; i < bytes.size() && bytes[i] != 0; ++i) {
    name.push_back(static_cast<char>(bytes[i]));
  }
  return name;
}

}  // namespace pc
