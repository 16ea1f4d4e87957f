#!/usr/bin/env bash
# End to end: fenro ended by SIGTERM, by SIGHUP and by Ctrl-Break (Ctrl-\) in the middle of
# editing leaves the terminal as the shell had it: normal screen, cursor visible, sane modes.
# A Ctrl-Z stop (SIGTSTP) gives the shell its terminal back, and fg redraws the screen whole.
#   FENRO=path/to/fenro tests/e2e/signals.sh
source "$(dirname "$0")/lib.sh"

mkdir -p "$E2E_DIR/root"
# Into the editor with a blank font: past the title, Esc at the prompt, into the grid, one dot.
keys_edit='<Enter><Esc><Tab><Space><Right><Dump>'
headless_screens "$keys_edit" "$E2E_DIR/root" "$E2E_DIR/expected"

start_shell
# end_by NAME STATUS ACTION...: runs fenro into the editor, ends it by ACTION, checks the terminal.
end_by() {
  local name=$1 status=$2
  shift 2
  echo "== $name"
  run_fenro --root "$E2E_DIR/root"
  check "title screen" wait_for_text "Press Any Key to Continue"
  send_script "$keys_edit"
  check "editing, as headless" wait_for_screen "$E2E_DIR/expected.1"
  "$@"
  expect_restored_terminal "$status"
  shell_line clear
}

kill_fenro() { kill -s "$1" "$(fenro_pid)"; }
end_by SIGTERM 143 kill_fenro TERM
end_by SIGHUP 129 kill_fenro HUP
end_by "Ctrl-Break (Ctrl-\\)" 130 t send-keys -t e2e C-'\'

# In the graphics preview the terminal shows a picture (in tmux: its text form); an end there
# must take that down too.
in_preview_then() {
  send_script 'V2<Enter>ABC'
  check "the preview is up" wait_for_no_text "Copy  Erase"
  sleep 0.3
  "$@"
}
end_by "SIGTERM in the preview" 143 in_preview_then kill_fenro TERM
end_by "Ctrl-Break in the preview" 130 in_preview_then t send-keys -t e2e C-'\'

echo "== started in a 60 x 20 window, then grown"
t resize-window -t e2e -x 60 -y 20
run_fenro --root "$E2E_DIR/root"
check "the notice shows at once" wait_for_text "FENRO needs a window of at least 80 x 24"
# A key typed now would leave the title screen unseen: it is dropped.
t send-keys -t e2e Enter
sleep 0.3
t resize-window -t e2e -x 80 -y 25
check "grown to 80 x 25: the title screen" wait_for_text "Press Any Key to Continue"
sleep 0.3
shows() { screen | grep -qF -- "$1"; }
check "the key typed under the notice did not reach the program" shows "Press Any Key to Continue"
send_script "$keys_edit"
check "editing, as headless" wait_for_screen "$E2E_DIR/expected.1"
send_script 'qyn'
expect_restored_terminal 0

echo "== Ctrl-Z (SIGTSTP) and fg"
run_fenro --root "$E2E_DIR/root"
check "title screen" wait_for_text "Press Any Key to Continue"
send_script "$keys_edit"
check "editing, as headless" wait_for_screen "$E2E_DIR/expected.1"
kill -s TSTP "$(fenro_pid)"
check "the shell reports fenro stopped" wait_for_text "Stopped"
check "stopped: normal screen" test "$(display '#{alternate_on}')" = 0
check "stopped: cursor visible" test "$(display '#{cursor_flag}')" = 1
check "stopped: mouse reports off" test "$(display '#{mouse_sgr_flag}#{mouse_button_flag}')" = 00
expect_sane_modes
# The list that started fenro went on when fenro stopped; fg reports the exit status instead.
shell_line 'fg; echo fenro-exit=$?'
check "fg: the editor's screen comes back whole" wait_for_screen "$E2E_DIR/expected.1"
check "fg: alternate screen again" test "$(display '#{alternate_on}')" = 1
check "fg: mouse reports on again" test "$(display '#{mouse_sgr_flag}#{mouse_button_flag}')" = 11
# The editor still takes keys: quit without saving.
send_script 'qyn'
expect_restored_terminal 0
echo "PASS: signals"
