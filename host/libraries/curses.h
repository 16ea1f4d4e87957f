#pragma once

// ncurses for the terminal front-end, loaded when the front-end starts, so that a conversion or
// --version does not map it. Its functions are forwarded under their own names; its variables
// live in the library, so their names read them there, as ncurses' own reentrant build does
// with functions in their place. tiparm takes its numbers as variable arguments, which cannot
// be forwarded: its name calls the library's with the same arguments.
#include <ncursesw/curses.h>

namespace host::curses {

int* Columns();
int* Lines();
int* Colours();
int* ColourPairs();
WINDOW** StandardScreen();
WINDOW** CurrentScreen();

using Tiparm = char*(const char*, ...);
Tiparm* TiparmOfLibrary();

template <typename... Numbers>
char* CallTiparm(const char* format, Numbers... numbers) {
  return TiparmOfLibrary()(format, numbers...);
}

}  // namespace host::curses

#define COLS (*host::curses::Columns())
#define LINES (*host::curses::Lines())
#define COLORS (*host::curses::Colours())
#define COLOR_PAIRS (*host::curses::ColourPairs())
#define stdscr (*host::curses::StandardScreen())
#define curscr (*host::curses::CurrentScreen())
#define tiparm host::curses::CallTiparm
