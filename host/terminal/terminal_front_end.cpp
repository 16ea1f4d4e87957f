#include "host/terminal/terminal_front_end.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include "host/libraries/curses.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "host/terminal/mouse_report.h"
#include "host/terminal/terminal_output.h"
#include "host/terminal/terminal_probe.h"
#include "pc/cursor_shape.h"

namespace host {
namespace {

constexpr int kMinimumRows = 24;

std::string Capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

bool WindowSize(int fd, winsize& size) {
  return fd >= 0 && ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row != 0 && size.ws_col != 0;
}

// Blocks until the terminal's input (none when inputFd is -1) has something, a signal has been
// handled, or timeoutMs has passed (-1: no time limit). Nothing else wakes the process meanwhile.
// True when the input can be read (bytes, its end, or an error).
bool WaitForInputOrSignal(int inputFd, int timeoutMs) {
  pollfd p[2] = {{TerminalSignals::WakeFd(), POLLIN, 0}, {inputFd, POLLIN, 0}};
  // EINTR or the wake-up pipe: a signal, whose flag the caller looks at next.
  if (poll(p, 2, timeoutMs) <= 0) return false;
  if (p[0].revents != 0) TerminalSignals::DrainWake();
  return p[1].revents != 0;
}

}  // namespace

std::string CheckTerminalUsable() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    return "standard input and output must be a terminal (--keys and --dump run without "
           "one)";
  }
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) {
    return std::string(
               "the terminal needs a UTF-8 locale (such as LANG=C.UTF-8); the "
               "current character set is ") +
           (codeset != nullptr ? codeset : "unknown");
  }
  return {};
}

std::unique_ptr<TerminalFrontEnd> TerminalFrontEnd::Open(FILE* in, FILE* out,
                                                         const TerminalOptions& options,
                                                         std::string& error) {
  std::unique_ptr<TerminalFrontEnd> front(new TerminalFrontEnd(options));
  if (!front->Start(in, out, error)) return nullptr;
  return front;
}

TerminalFrontEnd::TerminalFrontEnd(const TerminalOptions& options) : options_(options) {
  keys_.UseCodePage(options_.codePage);
  text_.UseCodePage(options_.codePage);
}

bool TerminalFrontEnd::Start(FILE* in, FILE* out, std::string& error) {
  inFile_ = in;
  ownInput_ = std::make_unique<OwnTerminalInput>(fileno(in));
  readFd_ = ownInput_->Fd() >= 0 ? ownInput_->Fd() : fileno(in);
  output_ = std::make_unique<TerminalOutput>(fileno(out), fileno(in));
  modes_.Save(fileno(in), fileno(out));
  // Before newterm, so ncurses keeps its own handlers out of the way.
  TerminalSignals::Install(modes_, fileno(out));
  TerminalSignals::InterruptReadsOf(ownInput_->Fd());
  const TerminalSignals::WritingScope writing;
  screen_ = newterm(nullptr, out, in);
  if (screen_ == nullptr) {
    const char* type = std::getenv("TERM");
    error =
        std::string("cannot use the terminal type \"") + (type ? type : "") + "\" (is TERM set?)";
    TerminalSignals::Uninstall();
    output_.reset();
    return false;
  }
  set_term(screen_);
  if (Capability("cup").empty()) {
    // A terminal that cannot place the cursor (dumb, a printing terminal) would show one row.
    const char* type = std::getenv("TERM");
    error = std::string("the terminal type \"") + (type ? type : "") + "\" cannot place the cursor";
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
    TerminalSignals::Uninstall();
    output_.reset();
    return false;
  }
  active_ = true;
  raw();
  noecho();
  nonl();
  // ncurses' raw mode leaves some input processing on (such as IXOFF and ISTRIP); the modes of
  // TerminalModes replace it, and ncurses keeps them as the ones to return to after a suspension.
  modes_.EnterRaw();
  def_prog_mode();
  // ncurses would look for typed keys in the middle of an update and put the rest off until the
  // next one; a present here happens only when the display changed, so the rest could stay unshown
  // while the program waits. Every update is finished.
  typeahead(-1);
  input_ = newpad(1, 1);
  KeyDecoder::PrepareWindow(input_);
  const char* noColor = std::getenv("NO_COLOR");
  if (has_colors() && !(noColor != nullptr && *noColor != '\0')) {
    start_color();
    depth_ = COLORS >= 16 ? ColourDepth::Sixteen : ColourDepth::Eight;
  }
  text_.Start(depth_);
  graphics_.Start(depth_);
  cursorStyle_ = Capability("Ss");
  cursorReset_ = Capability("Se");
  TerminalSignals::SetCrashResetSequence(Capability("rmcup") + Capability("sgr0") +
                                         Capability("cnorm") + Capability("rmkx") + cursorReset_ +
                                         std::string(kMouseReportsOff));
  keys_.Setup();
  // Until the screen has once been left with endwin, ncurses takes itself to be in use by a
  // low-level terminfo program and writes out its buffer after every cursor move in an update:
  // one answer to a key became several writes. Leaving and coming back at once, before anything
  // is shown, puts it in its running state, where an update goes out as one write. The alternate
  // screen is not left meanwhile: its two sequences are held back for the round.
  {
    char* leave = tigetstr("rmcup");
    char* enter = tigetstr("smcup");
    const bool held = leave != nullptr && leave != reinterpret_cast<char*>(-1) &&
                      enter != nullptr && enter != reinterpret_cast<char*>(-1);
    const char first[2] = {held ? leave[0] : '\0', held ? enter[0] : '\0'};
    if (held) leave[0] = enter[0] = '\0';
    endwin();
    doupdate();
    if (held) {
      leave[0] = first[0];
      enter[0] = first[1];
    }
  }
  KeypadOn();
  FitToTerminal();
  return true;
}

void TerminalFrontEnd::KeypadOn() {
  // endwin turned the terminal's keypad mode off; ncurses would turn it on again at its next read,
  // but the keys are read here. The keys are decoded in either mode; the mode is kept as terminfo
  // names the keys.
  keypad(input_, TRUE);
  // The mouse's reports, turned off with the keypad mode on every way out. The modes are sent
  // as they are rather than through ncurses' mousemask: terminfo's XM names only the presses and
  // releases (mode 1000) where it names the SGR form at all, and screen's and tmux's entries name
  // the old form, whose columns end at 223; drags need the motion with a button held (1002).
  output_->Write(kMouseReportsOn);
}

void TerminalFrontEnd::TakePointerEvents(pc::Machine& machine) {
  for (PointerEvent event : keys_.TakePointerEvents()) {
    // Only the text screen answers a pointer, and only while it is shown.
    if (noticeShown_ || machine.Form() != pc::DisplayForm::Text) continue;
    event.column -= shownOriginColumn_;
    event.row -= shownOriginRow_;
    pointer_.Take(event);
  }
}

TerminalFrontEnd::~TerminalFrontEnd() {
  Restore();
  if (input_ != nullptr) delwin(input_);
  if (screen_ != nullptr) delscreen(screen_);
  TerminalSignals::Uninstall();
  output_.reset();
}

void TerminalFrontEnd::Restore() {
  if (!active_) return;
  active_ = false;
  LeaveCurses();
}

void TerminalFrontEnd::FitToTerminal() {
  const TerminalSignals::WritingScope writing;
  winsize size{};
  if (WindowSize(output_->TerminalFd(), size) || WindowSize(inFile_ ? fileno(inFile_) : -1, size)) {
    resize_term(size.ws_row, size.ws_col);
    // The pixel size may include a border of a few pixels: the whole cells are what counts.
    graphics_.SetWindowCellSize(size.ws_xpixel / size.ws_col, size.ws_ypixel / size.ws_row);
  }
  // ncurses set the terminal's scrolling region for the size it started with (the terminfo
  // entry's, when the output is no terminal whose size it could ask); a region one row short makes
  // the relative cursor moves of terminals such as the VT100 stop above, or scroll at, the last
  // row. ncurses' own start-up bytes go out first. Setting the region homes the cursor, so the
  // screen is cleared and drawn whole next.
  if (const std::string region = Capability("csr"); !region.empty()) {
    if (!hadPresent_) doupdate();
    output_->Write(tiparm(region.c_str(), 0, LINES - 1));
    clearok(curscr, TRUE);
  }
  fullRedraw_ = true;
}

void TerminalFrontEnd::ShowCursor(CursorLook look) {
  if (cursorLookKnown_ && look == cursorLook_) return;
  cursorLook_ = look;
  cursorLookKnown_ = true;
  if (look == CursorLook::Hidden) {
    curs_set(0);
    return;
  }
  if (cursorStyle_.empty()) {
    curs_set(look == CursorLook::Block ? 2 : 1);
    return;
  }
  curs_set(1);
  // DECSCUSR 1: blinking block, 3: blinking underline, as the PC's cursor blinks. Sent after the
  // next doupdate has flushed ncurses' buffer, so it stays in order with ncurses' output.
  pendingCursorStyle_ = tiparm(cursorStyle_.c_str(), look == CursorLook::Block ? 1 : 3);
}

void TerminalFrontEnd::LeaveCurses() {
  const TerminalSignals::WritingScope writing;
  // Kitty images outlive the screen they were put on: they go first. The picture is sent again
  // on return from a suspension.
  output_->Write(graphics_.Leave());
  output_->Write(kMouseReportsOff);
  curs_set(1);
  endwin();
  if (!cursorReset_.empty()) output_->Write(cursorReset_);
  pendingCursorStyle_.clear();
  cursorLookKnown_ = false;
  modes_.RestoreSaved();
}

void TerminalFrontEnd::DecideGraphics(pc::Machine& machine) {
  GraphicsSupport support;
  if (ChoiceNeedsProbe(options_.graphics)) {
    // Every key read so far is in the machine already; keys typed from now on are the probe's to
    // read, and follow them.
    ProbeOutcome outcome = ProbeTerminal(fileno(inFile_), *output_);
    keys_.QueueBytes(outcome.typed, machine);
    support = outcome.support;
  }
  graphics_.Decide(options_.graphics, support);
  if (graphics_.Protocol() == GraphicsProtocol::Sixel && ChoiceNeedsProbe(options_.graphics)) {
    std::string typed;
    graphics_.SetSixelMode(
        SixelPlacementMode(fileno(inFile_), *output_, graphics_.CellHeight(), typed));
    keys_.QueueBytes(typed, machine);
  }
}

void TerminalFrontEnd::Present(pc::Machine& machine) {
  cellsDrawn_ = 0;
  if (!active_) return;
  const TerminalSignals::WritingScope writing;
  if (COLS < pc::kTextColumns || LINES < kMinimumRows) {
    if (noticeShown_ && !fullRedraw_) return;
    output_->Write(graphics_.Leave());
    erase();
    static const char* const kNotice[] = {"FENRO needs a window of at least 80 x 24 characters.",
                                          "Please make the window larger."};
    for (int line = 0; line < 2; ++line) {
      const int length = static_cast<int>(std::strlen(kNotice[line]));
      const int row = LINES / 2 - 1 + line;
      mvaddnstr(row < 0 ? 0 : row, COLS > length ? (COLS - length) / 2 : 0, kNotice[line], COLS);
    }
    if (fullRedraw_) clearok(curscr, TRUE);
    noticeShown_ = true;
    fullRedraw_ = false;
    ShowCursor(CursorLook::Hidden);
    leaveok(stdscr, TRUE);
    wnoutrefresh(stdscr);
    doupdate();
    return;
  }
  if (noticeShown_) {
    noticeShown_ = false;
    fullRedraw_ = true;
  }

  const pc::DisplayForm form = machine.Form();
  const int cursorColumn = machine.CursorColumn();
  const int cursorRow = machine.CursorRow();
  const uint16_t cursorShape = machine.CursorShape();
  if (hadPresent_ && !fullRedraw_ && machine.DisplayGeneration() == shownGeneration_ &&
      form == shownForm_ && cursorColumn == shownCursorColumn_ && cursorRow == shownCursorRow_ &&
      cursorShape == shownCursorShape_) {
    return;
  }

  const int visibleRows = LINES > pc::kTextRows ? pc::kTextRows : LINES;  // 24 leaves out the last
  const int originRow = (LINES - visibleRows) / 2;
  const int originColumn = (COLS - pc::kTextColumns) / 2;
  if (hadPresent_ && form == pc::DisplayForm::Text && shownForm_ != pc::DisplayForm::Text) {
    // Back to text: nothing of the picture may remain. Kitty images are deleted; a sixel picture
    // is covered by repainting every cell after a clear.
    output_->Write(graphics_.Leave());
    fullRedraw_ = true;
  }
  const bool redraw = fullRedraw_ || !hadPresent_;
  if (fullRedraw_) {
    erase();
    if (hadPresent_) clearok(curscr, TRUE);  // the terminal's contents are unknown now
    text_.Invalidate();
    cursorLookKnown_ = false;
  }

  CursorLook look = CursorLook::Hidden;
  std::string image;
  if (form == pc::DisplayForm::Text) {
    cellsDrawn_ = text_.Draw(machine, originColumn, originRow, visibleRows);
    const int cellLines = pc::CursorCellLines(machine.GetAdapter());
    const bool onScreen = cursorColumn >= 0 && cursorColumn < pc::kTextColumns && cursorRow >= 0 &&
                          cursorRow < visibleRows;
    if (!pc::CursorHidden(cursorShape) && onScreen) {
      look = pc::CursorFirstLine(cursorShape) < cellLines / 2 ? CursorLook::Block
                                                              : CursorLook::Underline;
    }
  } else {
    if (graphics_.Protocol() == GraphicsProtocol::Undecided) DecideGraphics(machine);
    GraphicsArea area;
    area.originColumn = originColumn;
    area.originRow = originRow;
    area.columns = pc::kTextColumns;
    area.rows = visibleRows;
    area.terminalColumns = COLS;
    area.terminalRows = LINES;
    area.redraw = redraw || shownForm_ != form;
    image = graphics_.Present(machine, area, text_);
    text_.Invalidate();
  }
  ShowCursor(look);
  if (look == CursorLook::Hidden) {
    leaveok(stdscr, TRUE);
  } else {
    leaveok(stdscr, FALSE);
    move(originRow + cursorRow, originColumn + cursorColumn);
  }
  wnoutrefresh(stdscr);
  doupdate();  // ends with ncurses' buffer written out, so what follows comes after it
  if (resumed_) {
    resumed_ = false;
    KeypadOn();
  }
  // After ncurses' update, so its blanks under the picture do not paint over the image.
  if (!image.empty()) output_->Write(image);
  if (!pendingCursorStyle_.empty()) {
    output_->Write(pendingCursorStyle_);
    pendingCursorStyle_.clear();
  }

  hadPresent_ = true;
  fullRedraw_ = false;
  shownOriginColumn_ = originColumn;
  shownOriginRow_ = originRow;
  shownGeneration_ = machine.DisplayGeneration();
  shownForm_ = form;
  shownCursorColumn_ = cursorColumn;
  shownCursorRow_ = cursorRow;
  shownCursorShape_ = cursorShape;
}

void TerminalFrontEnd::HandleSignals(pc::Machine& machine) {
  if (const int signo = TerminalSignals::TakeEndSignal()) {
    Restore();
    throw pc::ProgramExit{128 + signo};
  }
  if (const int signo = TerminalSignals::TakeFatalSignal()) {
    Restore();
    TerminalSignals::DieOf(signo);
  }
  if (TerminalSignals::TakeStop()) {
    Suspend();
    TerminalSignals::StopProcess();
    Resume();
    Present(machine);
  }
  if (TerminalSignals::TakeContinue()) {
    // Stopped by SIGSTOP and continued: the shell may have changed the modes and the screen.
    Resume();
    Present(machine);
  }
  if (TerminalSignals::TakeResize()) {
    FitToTerminal();
    Present(machine);
  }
}

void TerminalFrontEnd::Suspend() {
  if (!active_) return;
  LeaveCurses();
}

void TerminalFrontEnd::Resume() {
  if (!active_) return;
  TerminalSignals::TakeContinue();
  modes_.EnterRaw();
  cursorLookKnown_ = false;
  resumed_ = true;  // the next present's update brings ncurses back from endwin
  FitToTerminal();  // the next present leaves endwin's state and repaints everything
}

void TerminalFrontEnd::WaitForKey(pc::Machine& machine) {
  Present(machine);
  while (!machine.KeyWaiting()) {
    // A click or a drag still to be typed goes on from what the program drew for its last keys.
    if (pointer_.TypeInto(machine)) break;
    if (keys_.HasHeldBytes()) {
      keys_.QueueHeldBytes(machine);
      TakePointerEvents(machine);
      continue;
    }
    // Before the flags are looked at: a signal that comes after the look cuts the read short.
    TerminalSignals::RearmReads();
    HandleSignals(machine);
    if (!active_) throw pc::ProgramExit{1};  // restored from outside: no terminal to read
    // Output that cannot be written shows nothing: end the run as a hang-up does.
    if (output_->Failed()) EndAsHangUp();
    // Only a reply cut short has a time limit; otherwise nothing but a key or a signal wakes it.
    // On a descriptor of its own the loop waits in the read itself: a key is answered one system
    // call sooner.
    const int limitMs = keys_.WaitLimitMs();
    const bool readable =
        (limitMs < 0 && ownInput_->Fd() >= 0) || WaitForInputOrSignal(readFd_, limitMs);
    // Keys typed while the notice hides the screen would act unseen; only Ctrl-Break counts.
    keys_.DropKeys(noticeShown_);
    bool gone = false;
    if (readable) {
      // With the terminal gone (hung up, or the session orphaned) the input ends at once, and
      // nothing will ever come: end the run as a hang-up does.
      gone = !keys_.ReadFrom(readFd_, machine);
    } else {
      keys_.ExpireReply(machine);
    }
    keys_.DropKeys(false);
    if (gone) EndAsHangUp();
    TakePointerEvents(machine);
  }
}

void TerminalFrontEnd::EndAsHangUp() {
  Restore();  // what can still be restored: the modes, and the screen if it is still there
  throw pc::ProgramExit{128 + SIGHUP};
}

void TerminalFrontEnd::Sleep(pc::Machine& machine, int ms) {
  Present(machine);
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    HandleSignals(machine);
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) break;
    if (output_->Failed()) EndAsHangUp();
    WaitForInputOrSignal(-1, static_cast<int>(left));
  }
}

void TerminalFrontEnd::ToneChanged(pc::Machine& machine, int frequency) {
  (void)machine;
  // The terminal has one sound: a bell when the speaker starts from silence.
  if (frequency != 0 && lastTone_ == 0 && active_) {
    const TerminalSignals::WritingScope writing;
    beep();
  }
  lastTone_ = frequency;
}

void TerminalFrontEnd::Finish(pc::Machine& machine) {
  Present(machine);
}

}  // namespace host
