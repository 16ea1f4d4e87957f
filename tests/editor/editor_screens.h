// The editor screen as it must look right after start, and the attribute of each of its cells,
// for the editor tests.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace fenro::testing {

// Keys that bring a headless run into the editor: one key for the title screen, then Esc, which
// leaves the font prompt of the start (and does nothing in the editor).
inline const std::string kEnterEditor = "x<Esc>";

inline std::string Repeat(const std::string& keys, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += keys;
  return all;
}

// The screen after start in table mode, current character 1, blank font, as a dump shows it.
inline std::vector<std::string> StartScreen() {
  return {
      " FENRO V2.0,            --  FONT EDITOR --                                      ",
      "┌──────────────────────────────────────────────────────────────────────────────┐",
      "│  Copy  Erase  Pivot  Del  Ins  Reverse  Mirror  View  Save  Get  Undo  Quit  │",
      "│                                                                              │",
      "└──────────────────────────────────────────────────────────────────────────────┘",
      "    Char [ ☺ ] Ascii [ 1]                 <<     ASCII TABLE     >>             ",
      "  ┌────────────────────────┐       ┌─────────────────────────────────────┐      ",
      "  │                        │       │0  │   ☺ ☻ ♥ ♦ ♣ ♠ • ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼ │      ",
      "  │                        │       │16 │ ► ◄ ↕ ‼ ¶ § ▬ ↨ ↑ ↓ → ← ∟ ↔ ▲ ▼ │      ",
      "  │                        │       │32 │   ! \" # $ % & ' ( ) * + , - . / │      ",
      "  │                        │       │48 │ 0 1 2 3 4 5 6 7 8 9 : ; < = > ? │      ",
      "  │                        │       │64 │ @ A B C D E F G H I J K L M N O │      ",
      "  │                        │       │80 │ P Q R S T U V W X Y Z [ \\ ] ^ _ │      ",
      "  │                        │       │96 │ ` a b c d e f g h i j k l m n o │      ",
      "  │                        │       │112│ p q r s t u v w x y z { | } ~ ⌂ │      ",
      "  │                        │       │128│ Ç ü é â ä à å ç ê ë è ï î ì Ä Å │      ",
      "  │                        │       │144│ É æ Æ ô ö ò û ù ÿ Ö Ü ¢ £ ¥ ₧ ƒ │      ",
      "  │                        │       │160│ á í ó ú ñ Ñ ª º ¿ ⌐ ¬ ½ ¼ ¡ « » │      ",
      "  │                        │       │176│ ░ ▒ ▓ │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐ │      ",
      "  │                        │       │192│ └ ┴ ┬ ├ ─ ┼ ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧ │      ",
      "  │                        │       │208│ ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌ █ ▄ ▌ ▐ ▀ │      ",
      "  │                        │       │224│ α ß Γ π Σ σ µ τ Φ Θ Ω δ ∞ φ ε ∩ │      ",
      "  │                        │       │240│ ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈ ° ∙ · √ ⁿ ² ■ \u00A0 │      ",  // code 255 as U+00A0
      "  └────────────────────────┘       └─────────────────────────────────────┘      ",
      " Press:   F1-HELP       [SPC] SET/RESET dot,     [TAB] Switch Table             ",
  };
}

// The attribute every cell of the editor screen should have, by the screen map, with code
// `current` highlighted.
inline uint8_t ExpectedEditorAttr(int column, int row, bool tableMode, int current) {
  static const std::string kBar =
      "  Copy  Erase  Pivot  Del  Ins  Reverse  Mirror  View  Save  Get  Undo  Quit ";
  if (row == 0 || row == 24) return 0x70;
  if (row == 2 && column >= 1 && column <= 77) {
    char ch = kBar[static_cast<std::size_t>(column - 1)];
    return (ch >= 'a' && ch <= 'z') ? 0x07 : 0x0F;
  }
  if (row == 5 && column >= 3 && column <= 26) return tableMode ? 0x07 : 0x70;
  if (row == 5 && column >= 36 && column <= 72) return tableMode ? 0x70 : 0x07;
  if (column == 41 + 2 * (current % 16) && row == 7 + current / 16) {
    return tableMode ? 0x70 : 0xF0;
  }
  return 0x07;
}

}  // namespace fenro::testing
