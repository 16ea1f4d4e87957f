// The console and machine services: the program's only door to the PC it runs on. Console
// positions are 1-based within the current console window; the console writes in its own
// attribute, not in ScreenAttr.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/dos_drive.h"

namespace pc {
class Machine;
}

namespace fenro {

// The machine the program runs on. Set by the host (or a test) before the program starts.
void UseMachine(pc::Machine* machine);
pc::Machine& TheMachine();

// Console state back to its power-on values (window = whole screen, attribute 07h, no pending
// result, no typed-ahead number input).
void ResetConsoleState();

// --- Console ---
// Takes the console attribute from the cell under the cursor (bit 7 cleared); a display found in
// a mode other than text is switched to 80 x 25 colour text.
void ConsoleInit();
void ConsoleWindow(int x1, int y1, int x2, int y2);
void ConsoleClear();
void ConsoleGoto(int x, int y);
int ConsoleColumn();
int ConsoleRow();
void ConsoleTextMode(int mode);
void ConsoleWrite(const std::string& text);
void ConsoleBright();
void ConsoleDim();
uint8_t ConsoleAttribute();
// Reads typed lines (echoed, Backspace edits, Enter ends a line), skips blanks and line ends and
// converts the next word. A word that is no integer gives 0 and makes IoResult non-zero.
int16_t ConsoleReadNumber();
// Waits for a key and returns its character; an extended key returns 0 and then its scan code on
// the next call. Ctrl-Break ends the program.
uint8_t ConsoleReadKey();

// --- Speaker and clock ---
void ToneOn(int hz);
void ToneOff();
void Wait(int ms);

// --- BIOS video and equipment ---
void SetCursorShape(uint16_t shape);
void SetVideoMode(int mode);
void SetBackgroundColour(int colour);
void PlotDotBios(int x, int y);
uint16_t EquipmentWord();

// --- Ports and display memory ---
uint8_t ReadPort(uint16_t port);
void WritePort(uint16_t port, uint8_t value);
uint8_t PeekByte(uint16_t segment, uint16_t offset);
void PokeByte(uint16_t segment, uint16_t offset, uint8_t value);
// Text cells (each character followed by attr), or one byte repeated, as a string move writes
// them: byte by byte in effect.
void PokeCells(uint16_t segment, uint16_t offset, const uint8_t* chars, std::size_t count,
               uint8_t attr);
void FillBytes(uint16_t segment, uint16_t offset, uint8_t value, std::size_t size);
// Interrupts are masked around direct screen copies; on this machine nothing interrupts them.
inline void DisableInterrupts() {}
inline void EnableInterrupts() {}

// --- DOS ---
std::vector<std::string> ProgramArguments();
std::vector<uint8_t> EnvironmentBlock();
std::string CurrentDirectory();
pc::DiskTransferArea& GetDiskTransferArea();
// 0 when found, else the DOS error. directoriesOnly: the caller takes only directories, so the
// drive may leave out the other entries without looking at them.
int FindFirst(const std::string& pattern, uint8_t mask, bool directoriesOnly = false);
int FindNext();

// A file variable: the name it is assigned to, its handle while open and its record size.
struct FileVar {
  std::string path;
  int handle = -1;
  int recordSize = 128;
};
void FileAssign(FileVar& file, const std::string& path);
void FileOpenRead(FileVar& file, int recordSize);
void FileCreate(FileVar& file, int recordSize);
// One record: recordSize bytes. A short read fills what the file holds.
void FileReadRecord(FileVar& file, uint8_t* buffer);
void FileWriteRecord(FileVar& file, const uint8_t* data);
void FileClose(FileVar& file);
// 0 if the last file operation or number input succeeded; reading it clears it.
int IoResult();
// IoResult after a record read that met the end of the file first.
inline constexpr int kIoShortRead = 100;
// IoResult after a close that saved the file under its name while other names of the file it
// replaced (hard links) kept the old one.
inline constexpr int kIoLinksSplit = pc::kDosLinksSplit;

[[noreturn]] void ExitProgram(int code);

}  // namespace fenro
