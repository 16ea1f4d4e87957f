// The terminal front-end: shows the machine's display with ncursesw and feeds its keyboard from
// the terminal, for people at a terminal. See the design notes on front-ends for the rules it
// keeps (code page 437, colours, cursor, keys, screen sizes, restoring the terminal).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "host/pointer/pointer_typing.h"
#include "host/terminal/cell_style.h"
#include "host/terminal/graphics_presenter.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/own_terminal_input.h"
#include "host/terminal/terminal_options.h"
#include "host/terminal/terminal_signals.h"
#include "host/terminal/text_presenter.h"
#include "pc/front_end.h"
#include "pc/machine.h"

typedef struct screen SCREEN;
typedef struct _win_st WINDOW;

namespace host {

class TerminalOutput;

// "" when standard input and output are terminals and the locale's codeset is UTF-8 (the caller
// calls setlocale(LC_ALL, "") first); otherwise a one-line message for the user.
std::string CheckTerminalUsable();

class TerminalFrontEnd : public pc::FrontEnd {
 public:
  // Takes over the terminal with newterm(nullptr, out, in), TERM naming its type. Returns nullptr
  // and sets error when ncurses cannot start. Installs the signal handling; one front-end at a
  // time.
  static std::unique_ptr<TerminalFrontEnd> Open(FILE* in, FILE* out, const TerminalOptions& options,
                                                std::string& error);
  ~TerminalFrontEnd() override;  // restores the terminal (endwin) if not yet done
  TerminalFrontEnd(const TerminalFrontEnd&) = delete;
  TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

  void WaitForKey(pc::Machine& machine) override;  // present, then block until >= 1 key is queued
  void Sleep(pc::Machine& machine, int ms) override;               // present, then really sleep ms
  void ToneChanged(pc::Machine& machine, int frequency) override;  // one bell per sound
  void Finish(pc::Machine& machine) override;                      // last present
  void Restore();  // endwin and terminal modes back; idempotent

  // Shows what changed on the display since the last present (what every wait does first).
  void Present(pc::Machine& machine);
  // Cells drawn by the last present (0 when nothing changed).
  int CellsDrawnLastPresent() const { return cellsDrawn_; }
  // The colours in use: none under NO_COLOR or on a terminal without colours.
  ColourDepth Colours() const { return depth_; }
  // How pictures are shown: decided at the first graphics present (Undecided before it).
  GraphicsProtocol Graphics() const { return graphics_.Protocol(); }
  // What the terminal answered to the graphics probe (nothing when it was not asked).
  const GraphicsSupport& GraphicsAnswers() const { return graphics_.Support(); }

 private:
  enum class CursorLook { Hidden, Underline, Block };

  explicit TerminalFrontEnd(const TerminalOptions& options);
  bool Start(FILE* in, FILE* out, std::string& error);
  // Throws ProgramExit on SIGINT, SIGTERM and SIGHUP; dies of any other signal that ends the
  // process.
  void HandleSignals(pc::Machine& machine);
  [[noreturn]] void EndAsHangUp();  // restores what it can, then ends with status 128 + SIGHUP
  void Suspend();
  void Resume();
  void FitToTerminal();  // takes the terminal's size and schedules a full redraw
  void ShowCursor(CursorLook look);
  void LeaveCurses();  // endwin, cursor and terminal modes as they were (suspend and restore)
  void KeypadOn();     // the terminal's keypad (application) mode, as after newterm
  // The mouse's reports just read, as events on the 80 x 25 screen where it is drawn.
  void TakePointerEvents(pc::Machine& machine);
  // Picks the graphics protocol, asking the terminal when the choice needs its answers; keys
  // typed meanwhile reach the machine in order.
  void DecideGraphics(pc::Machine& machine);

  TerminalOptions options_;
  std::unique_ptr<TerminalOutput> output_;
  TerminalModes modes_;
  SCREEN* screen_ = nullptr;
  WINDOW* input_ = nullptr;  // a pad: reading from it never repaints the screen
  FILE* inFile_ = nullptr;
  std::unique_ptr<OwnTerminalInput> ownInput_;
  int readFd_ = -1;  // the descriptor keys are read from: ownInput_'s, else inFile_'s
  bool active_ = false;
  bool resumed_ = false;  // back from a suspension, the keypad mode not yet on again
  KeyDecoder keys_;
  PointerTyping pointer_;
  TextPresenter text_;
  GraphicsPresenter graphics_;
  ColourDepth depth_ = ColourDepth::None;
  std::string cursorStyle_;  // terminfo Ss (DECSCUSR), empty where the terminal lacks it
  std::string cursorReset_;  // terminfo Se
  std::string pendingCursorStyle_;

  // What the last present showed.
  bool fullRedraw_ = true;
  bool noticeShown_ = false;
  bool hadPresent_ = false;
  uint64_t shownGeneration_ = 0;
  pc::DisplayForm shownForm_ = pc::DisplayForm::Text;
  int shownOriginColumn_ = 0;  // where the 80 x 25 screen starts in the terminal
  int shownOriginRow_ = 0;
  int shownCursorColumn_ = -1;
  int shownCursorRow_ = -1;
  uint16_t shownCursorShape_ = 0;
  CursorLook cursorLook_ = CursorLook::Underline;
  bool cursorLookKnown_ = false;
  int cellsDrawn_ = 0;
  int lastTone_ = 0;
};

}  // namespace host
