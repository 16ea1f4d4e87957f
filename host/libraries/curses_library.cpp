/*
 * Stands between the front-end's ordinary curses calls and the library that is loaded at run time.
 * One LoadedLibrary object serves everything here: the accessors look up the addresses of the
 * library's variables for the macros in the header, and the forwarding list defines the functions
 * under their usual global names. tiparm takes a third way, its address being handed out for the
 * header's template to call.
 */
#include "host/libraries/curses.h"

#include "pc/posix_folder/loaded_library.h"

namespace {
// The wide-character library; the terminal-information half (libtinfo) comes as its dependency
// and is searched with it.
pc::LoadedLibrary curses_library(FENRO_CURSES_SONAME);
}  // namespace

namespace host::curses {

// The static keeps the variable's address, not its value: the lookup runs on the first call only,
// while each use of COLS reads the library's current number, for example after resize_term has
// changed it. The accessors below work alike.
int* Columns() {
  static int* const address = curses_library.Find<int>("COLS");
  return address;
}
int* Lines() {
  static int* const address = curses_library.Find<int>("LINES");
  return address;
}
int* Colours() {
  static int* const address = curses_library.Find<int>("COLORS");
  return address;
}
int* ColourPairs() {
  static int* const address = curses_library.Find<int>("COLOR_PAIRS");
  return address;
}
// stdscr is itself a pointer variable, so its address is a WINDOW**. The macro reads through it at
// each use and so sees the window that newterm or set_term has put there; keeping the WINDOW*
// instead would leave an old screen's window in use.
WINDOW** StandardScreen() {
  static WINDOW** const address = curses_library.Find<WINDOW*>("stdscr");
  return address;
}
WINDOW** CurrentScreen() {
  static WINDOW** const address = curses_library.Find<WINDOW*>("curscr");
  return address;
}
// Tiparm is a function type, so what is found here is the function's own address and needs no
// second dereference, unlike the variables above.
Tiparm* TiparmOfLibrary() {
  static Tiparm* const address = curses_library.Find<Tiparm>("tiparm");
  return address;
}

}  // namespace host::curses

// Names the library once for the whole list. The parameters and the arguments each come in their
// own parentheses, which keeps their commas from splitting them into further macro arguments.
#define FORWARD(result, name, parameters, arguments) \
  FENRO_FORWARD(curses_library, result, name, parameters, arguments)

// These stand outside the namespaces because curses declares its functions globally. Result and
// parameter types have to agree with the declarations in the curses header, and the second list
// has to pass the parameters in the same order.
FORWARD(int, beep, (void), ())
FORWARD(int, clearok, (WINDOW * window, bool on), (window, on))
FORWARD(int, curs_set, (int visibility), (visibility))
FORWARD(int, def_prog_mode, (void), ())
FORWARD(int, define_key, (const char* sequence, int code), (sequence, code))
FORWARD(void, delscreen, (SCREEN * screen), (screen))
FORWARD(int, delwin, (WINDOW * window), (window))
FORWARD(int, doupdate, (void), ())
FORWARD(int, endwin, (void), ())
FORWARD(int, erase, (void), ())
FORWARD(bool, has_colors, (void), ())
FORWARD(int, init_pair,
        (NCURSES_PAIRS_T pair, NCURSES_COLOR_T foreground, NCURSES_COLOR_T background),
        (pair, foreground, background))
FORWARD(int, key_defined, (const char* sequence), (sequence))
FORWARD(int, keypad, (WINDOW * window, bool on), (window, on))
FORWARD(int, leaveok, (WINDOW * window, bool on), (window, on))
FORWARD(int, meta, (WINDOW * window, bool on), (window, on))
FORWARD(int, move, (int row, int column), (row, column))
FORWARD(WINDOW*, newpad, (int rows, int columns), (rows, columns))
FORWARD(SCREEN*, newterm, (const char* type, FILE* out, FILE* in), (type, out, in))
FORWARD(int, noecho, (void), ())
FORWARD(int, nonl, (void), ())
FORWARD(int, pair_content,
        (NCURSES_PAIRS_T pair, NCURSES_COLOR_T* foreground, NCURSES_COLOR_T* background),
        (pair, foreground, background))
FORWARD(int, raw, (void), ())
FORWARD(int, resize_term, (int rows, int columns), (rows, columns))
FORWARD(SCREEN*, set_term, (SCREEN * screen), (screen))
FORWARD(int, setcchar,
        (cchar_t * cell, const wchar_t* text, const attr_t attributes, NCURSES_PAIRS_T pair,
         const void* options),
        (cell, text, attributes, pair, options))
FORWARD(int, start_color, (void), ())
FORWARD(char*, tigetstr, (const char* name), (name))
FORWARD(int, typeahead, (int descriptor), (descriptor))
FORWARD(int, wadd_wchnstr, (WINDOW * window, const cchar_t* cells, int count),
        (window, cells, count))
FORWARD(int, waddnstr, (WINDOW * window, const char* text, int count), (window, text, count))
FORWARD(int, wattr_set, (WINDOW * window, attr_t attributes, NCURSES_PAIRS_T pair, void* options),
        (window, attributes, pair, options))
FORWARD(int, whline, (WINDOW * window, chtype line, int count), (window, line, count))
FORWARD(int, wmove, (WINDOW * window, int row, int column), (window, row, column))
FORWARD(int, wnoutrefresh, (WINDOW * window), (window))
// What the front-end's tests and fuzzer use besides.
FORWARD(int, set_escdelay, (int milliseconds), (milliseconds))
FORWARD(int, win_wch, (WINDOW * window, cchar_t* cell), (window, cell))
FORWARD(int, getcchar,
        (const cchar_t* cell, wchar_t* text, attr_t* attributes, NCURSES_PAIRS_T* pair,
         void* options),
        (cell, text, attributes, pair, options))
