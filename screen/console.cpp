/*
 * Runs a windowed text console on the PC machine object and passes on its video, port, disk and
 * file services. Output goes from ConsoleWrite through PutChar and PutCell into text memory;
 * number input goes from ReadTypedLine's buffer through ParseInteger. One ConsoleState holds the
 * window, attribute, typed-ahead line, disk transfer area and last result code, while the machine
 * itself keeps the cursor. UseMachine has to come before anything that touches the hardware. File
 * operations and number reads leave their outcome in ioResult, which IoResult hands out and
 * clears.
 */
#include "screen/console.h"

#include <charconv>

#include "pc/dos_drive.h"
#include "pc/machine.h"

namespace fenro {

namespace {

constexpr int kNoOpenFile = 103;         // file not open
constexpr int kBadNumber = 106;          // invalid numeric format
constexpr std::size_t kLineLimit = 127;  // the console's typed-line buffer

struct ConsoleState {
  // ConsoleWindow keeps x1 <= x2 and y1 <= y2 within the screen. Machine cursor and cell positions
  // are 0-based, hence the - 1 wherever these bounds are used.
  int x1 = 1, y1 = 1, x2 = pc::kTextColumns, y2 = pc::kTextRows;  // window, 1-based inclusive
  uint8_t attribute = 0x07;
  // The attribute ConsoleInit found; ConsoleTextMode goes back to it, undoing ConsoleBright and
  // ConsoleDim.
  uint8_t startAttribute = 0x07;
  int ioResult = 0;
  std::string typedLine;  // number input typed but not yet converted
  // Index of the first unread character; once it reaches the line's end, the next number read asks
  // for a new line.
  std::size_t typedPos = 0;
  pc::DiskTransferArea dta;
};

// Not owned here. TheMachine dereferences it, so UseMachine must have set it first.
pc::Machine* machine = nullptr;
ConsoleState console;

void PutCell(int column, int row, uint8_t ch, uint8_t attr) {
  uint16_t segment = TheMachine().TextSegment();
  // A row takes 160 bytes, two per cell: column 5 of row 2 has its character at 330 and its
  // attribute at 331.
  auto offset = static_cast<uint16_t>(row * 160 + column * 2);
  TheMachine().Poke(segment, offset, ch);
  TheMachine().Poke(segment, static_cast<uint16_t>(offset + 1), attr);
}

// Moves the window's rows up by one and blanks its bottom row.
void ScrollWindowUp() {
  pc::Machine& m = TheMachine();
  uint16_t segment = m.TextSegment();
  // Top to bottom, so that each row is copied from the one below before that one is overwritten.
  for (int row = console.y1 - 1; row < console.y2 - 1; ++row) {
    for (int column = console.x1 - 1; column < console.x2; ++column) {
      auto to = static_cast<uint16_t>(row * 160 + column * 2);
      auto from = static_cast<uint16_t>(to + 160);
      m.Poke(segment, to, m.Peek(segment, from));
      m.Poke(segment, static_cast<uint16_t>(to + 1),
             m.Peek(segment, static_cast<uint16_t>(from + 1)));
    }
  }
  for (int column = console.x1 - 1; column < console.x2; ++column) {
    PutCell(column, console.y2 - 1, ' ', console.attribute);
  }
}

// Writes one character at the cursor as a DOS console does: CR, LF and Backspace move the
// cursor, the line wraps at the window's right edge and the window scrolls at its bottom.
void PutChar(uint8_t ch) {
  pc::Machine& m = TheMachine();
  int column = m.CursorColumn();
  int row = m.CursorRow();
  switch (ch) {
    case '\r':
      column = console.x1 - 1;
      break;
    case '\n':
      ++row;
      break;
    case '\b':
      if (column > console.x1 - 1) --column;
      break;
    case 7:  // the bell is not drawn
      break;
    default:
      PutCell(column, row, ch, console.attribute);
      // Wrapping happens as soon as the last column is filled, so a character in the bottom right
      // corner scrolls the window at once.
      if (++column > console.x2 - 1) {
        column = console.x1 - 1;
        ++row;
      }
  }
  if (row > console.y2 - 1) {
    ScrollWindowUp();
    // The cursor stays on the bottom row, which the scroll has just blanked.
    row = console.y2 - 1;
  }
  m.SetCursorPosition(column, row);
}

// Reads one line of typed text into the console's line buffer, echoing it.
void ReadTypedLine() {
  std::string line;
  for (;;) {
    uint8_t key = ConsoleReadKey();
    if (key == 0) {
      ConsoleReadKey();  // the scan code of an extended key: not part of a line
    } else if (key == '\r') {
      ConsoleWrite("\r\n");
      break;
    } else if (key == '\b') {
      if (!line.empty()) {
        line.pop_back();
        // Step back, blank the cell, then step back again, because writing the blank moved the
        // cursor on.
        ConsoleWrite("\b \b");
      }
    } else if (key >= 0x20 && line.size() < kLineLimit) {
      // Other control codes and characters beyond the limit are dropped without echo, so screen
      // and buffer agree.
      line.push_back(static_cast<char>(key));
      PutChar(key);
    }
  }
  console.typedLine = line;
  console.typedPos = 0;
}

// Accepts a word only if all of it converts: "12a" stops early and "40000" overflows int16_t, so
// both fail. The leading plus is skipped by hand because from_chars does not take one.
bool ParseInteger(const std::string& word, int16_t& value) {
  const char* first = word.data();
  const char* last = word.data() + word.size();
  if (first != last && *first == '+') ++first;
  auto [end, error] = std::from_chars(first, last, value);
  return error == std::errc() && end == last && first != last;
}

}  // namespace

void UseMachine(pc::Machine* m) {
  machine = m;
}

pc::Machine& TheMachine() {
  return *machine;
}

void ResetConsoleState() {
  console = ConsoleState{};
}

void ConsoleInit() {
  pc::Machine& m = TheMachine();
  // The mode switch comes before the attribute is read, so that the cell under the cursor is read
  // from a text screen.
  if (m.VideoMode() == 6) m.SetVideoMode(3);
  console = ConsoleState{};
  console.attribute = m.TextAttr(m.CursorColumn(), m.CursorRow()) & 0x7F;
  console.startAttribute = console.attribute;
}

void ConsoleWindow(int x1, int y1, int x2, int y2) {
  // A window that does not fit is ignored: the old window and the cursor stay as they were.
  if (x1 < 1 || y1 < 1 || x2 > pc::kTextColumns || y2 > pc::kTextRows || x1 > x2 || y1 > y2) {
    return;
  }
  console.x1 = x1;
  console.y1 = y1;
  console.x2 = x2;
  console.y2 = y2;
  TheMachine().SetCursorPosition(x1 - 1, y1 - 1);
}

void ConsoleClear() {
  for (int row = console.y1 - 1; row < console.y2; ++row) {
    for (int column = console.x1 - 1; column < console.x2; ++column) {
      PutCell(column, row, ' ', console.attribute);
    }
  }
  TheMachine().SetCursorPosition(console.x1 - 1, console.y1 - 1);
}

void ConsoleGoto(int x, int y) {
  if (x < 1 || y < 1 || x > console.x2 - console.x1 + 1 || y > console.y2 - console.y1 + 1) return;
  // Window position 1 is machine position x1 - 1: with y1 = 6, y = 1 gives machine row 5.
  TheMachine().SetCursorPosition(console.x1 - 2 + x, console.y1 - 2 + y);
}

int ConsoleColumn() {
  return TheMachine().CursorColumn() - console.x1 + 2;
}

int ConsoleRow() {
  return TheMachine().CursorRow() - console.y1 + 2;
}

// Besides the mode, this restores the full window and the starting attribute, which SetVideoMode
// leaves alone. Pending number input and ioResult survive.
void ConsoleTextMode(int mode) {
  TheMachine().SetVideoMode(mode);
  console.x1 = 1;
  console.y1 = 1;
  console.x2 = pc::kTextColumns;
  console.y2 = pc::kTextRows;
  console.attribute = console.startAttribute;
}

void ConsoleWrite(const std::string& text) {
  for (char ch : text) PutChar(static_cast<uint8_t>(ch));
}

void ConsoleBright() {
  // Bit 3 is the foreground's intensity: 07h becomes 0Fh.
  console.attribute |= 0x08;
}

void ConsoleDim() {
  console.attribute &= static_cast<uint8_t>(~0x08);
}

uint8_t ConsoleAttribute() {
  return console.attribute;
}

// Words left on a line serve later calls: after "12 abc" the first call returns 12 and the second
// fails on "abc" without waiting for a key. Empty or blank lines just lead to another read.
int16_t ConsoleReadNumber() {
  for (;;) {
    while (console.typedPos < console.typedLine.size() &&
           console.typedLine[console.typedPos] == ' ') {
      ++console.typedPos;
    }
    if (console.typedPos < console.typedLine.size()) break;
    ReadTypedLine();
  }
  std::size_t end = console.typedLine.find(' ', console.typedPos);
  if (end == std::string::npos) end = console.typedLine.size();
  std::string word = console.typedLine.substr(console.typedPos, end - console.typedPos);
  // Moved on before converting, so a bad word is used up and cannot fail again on the next call.
  console.typedPos = end;
  int16_t value = 0;
  if (!ParseInteger(word, value)) {
    console.ioResult = kBadNumber;
    return 0;
  }
  console.ioResult = 0;
  return value;
}

uint8_t ConsoleReadKey() {
  return TheMachine().ReadKey();
}

void ToneOn(int hz) {
  TheMachine().ToneOn(hz);
}

void ToneOff() {
  TheMachine().ToneOff();
}

void Wait(int ms) {
  TheMachine().Wait(ms);
}

void SetCursorShape(uint16_t shape) {
  TheMachine().SetCursorShape(shape);
}

void SetVideoMode(int mode) {
  TheMachine().SetVideoMode(mode);
}

void SetBackgroundColour(int colour) {
  TheMachine().SetBackgroundColour(colour);
}

void PlotDotBios(int x, int y) {
  TheMachine().WriteDot(x, y, 1);
}

uint16_t EquipmentWord() {
  return TheMachine().EquipmentWord();
}

uint8_t ReadPort(uint16_t port) {
  return TheMachine().ReadPort(port);
}

void WritePort(uint16_t port, uint8_t value) {
  TheMachine().WritePort(port, value);
}

uint8_t PeekByte(uint16_t segment, uint16_t offset) {
  return TheMachine().Peek(segment, offset);
}

void PokeByte(uint16_t segment, uint16_t offset, uint8_t value) {
  TheMachine().Poke(segment, offset, value);
}

std::vector<std::string> ProgramArguments() {
  return TheMachine().Arguments();
}

std::vector<uint8_t> EnvironmentBlock() {
  return TheMachine().EnvironmentBlock();
}

std::string CurrentDirectory() {
  return TheMachine().CurrentDirectory();
}

// The area FindFirst and FindNext pass to the drive. The reference stays valid over a console
// reset, but the reset clears its contents.
pc::DiskTransferArea& GetDiskTransferArea() {
  return console.dta;
}

int FindFirst(const std::string& pattern, uint8_t mask) {
  pc::DosDrive* drive = TheMachine().Drive();
  // DOS keeps a search's state in the transfer area, so starting another search ends the one in
  // progress. Without a drive the path counts as not found.
  return drive ? drive->FindFirst(pattern, mask, console.dta) : pc::kDosPathNotFound;
}

int FindNext() {
  pc::DosDrive* drive = TheMachine().Drive();
  return drive ? drive->FindNext(console.dta) : pc::kDosNoMoreFiles;
}

// Drops the handle without closing it, so an open file has to be closed before its variable is
// assigned again.
void FileAssign(FileVar& file, const std::string& path) {
  file.path = path;
  file.handle = -1;
}

void FileOpenRead(FileVar& file, int recordSize) {
  // A variable still open is closed first to release its handle; the result of that close is
  // overwritten by the open's.
  if (file.handle >= 0) FileClose(file);
  file.recordSize = recordSize;
  pc::DosDrive* drive = TheMachine().Drive();
  console.ioResult = drive ? drive->OpenRead(file.path, file.handle) : pc::kDosPathNotFound;
  // A negative handle is how the other file calls recognise a closed file, so a failed open must
  // leave one.
  if (console.ioResult != 0) file.handle = -1;
}

void FileCreate(FileVar& file, int recordSize) {
  if (file.handle >= 0) FileClose(file);
  file.recordSize = recordSize;
  pc::DosDrive* drive = TheMachine().Drive();
  console.ioResult = drive ? drive->Create(file.path, file.handle) : pc::kDosPathNotFound;
  if (console.ioResult != 0) file.handle = -1;
}

void FileReadRecord(FileVar& file, uint8_t* buffer) {
  pc::DosDrive* drive = TheMachine().Drive();
  if (file.handle < 0 || !drive) {
    console.ioResult = kNoOpenFile;
    return;
  }
  std::size_t got = 0;
  auto size = static_cast<std::size_t>(file.recordSize);
  console.ioResult = drive->Read(file.handle, buffer, size, got);
  // The drive reports success even when fewer bytes arrive: 50 of 128 becomes kIoShortRead, with
  // the rest of the buffer not filled by this read.
  if (console.ioResult == 0 && got < size) console.ioResult = kIoShortRead;
}

void FileWriteRecord(FileVar& file, const uint8_t* data) {
  pc::DosDrive* drive = TheMachine().Drive();
  if (file.handle < 0 || !drive) {
    console.ioResult = kNoOpenFile;
    return;
  }
  console.ioResult = drive->Write(file.handle, data, static_cast<std::size_t>(file.recordSize));
}

void FileClose(FileVar& file) {
  pc::DosDrive* drive = TheMachine().Drive();
  if (file.handle < 0 || !drive) {
    console.ioResult = kNoOpenFile;
    return;
  }
  console.ioResult = drive->Close(file.handle);
  // Cleared even when the close fails, so the handle is not used again.
  file.handle = -1;
}

int IoResult() {
  // Each file operation overwrites ioResult, so a failure has to be fetched before the next one
  // starts.
  int result = console.ioResult;
  console.ioResult = 0;
  return result;
}

void ExitProgram(int code) {
  // Declared noreturn, so the machine's call must not come back.
  TheMachine().ExitProgram(code);
}

}  // namespace fenro
