// The direct screen writer: character/attribute pairs written straight into text memory at
// 0-based columns 0..79 and rows 0..24, without moving the console cursor; the current attribute
// and its presets; boxes; fixed-width text fields; the two cursor shapes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fenro {

// Most working strings hold at most this many characters; a longer value is cut when stored.
inline constexpr std::size_t kMaxText = 240;

inline constexpr uint16_t NormalAttr = 0x07;
inline constexpr uint16_t InverseAttr = 0x70;
inline constexpr uint16_t BoxAttr = 0x17;
inline constexpr uint16_t HiddenCursor = 0x2000;

// The attribute of every cell the writer writes (low byte).
extern uint16_t ScreenAttr;
// Settings fixed by start-up.
extern uint16_t VideoSegment;
extern bool QuickVideo;
extern uint16_t NormalCursor;
extern std::string Blanks;

// Writer settings back to their power-on values.
void ResetScreenWriterState();

void UseNormalAttr();
void UseInverseAttr();
void SetScreenAttr(uint16_t attribute);
void WriteAt(std::string_view text, int column, int row);
void DrawBox(int x1, int y1, int x2, int y2);
std::string RepeatChar(char ch, int count);
std::string FitText(std::string_view text, int16_t width);
std::string NumberText(int16_t value);
void ShowNormalCursor();
void HideCursor();
void ClearWorkArea();

// Box-drawing characters of the PC character set.
inline constexpr char kBoxTopLeft = '\xDA';
inline constexpr char kBoxTopRight = '\xBF';
inline constexpr char kBoxBottomLeft = '\xC0';
inline constexpr char kBoxBottomRight = '\xD9';
inline constexpr char kBoxHorizontal = '\xC4';
inline constexpr char kBoxVertical = '\xB3';

}  // namespace fenro
