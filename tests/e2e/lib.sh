# Helpers for the end-to-end sessions: the real fenro in a tmux server of its own, typed at
# through send-keys and read through capture-pane. Every wait polls with a timeout; the server is
# killed when the session's script ends, however it ends.
#
# A session script sources this file with FENRO set to the binary under test.

set -euo pipefail

: "${FENRO:?FENRO must name the fenro binary}"
FENRO=$(realpath "$FENRO")
E2E_SOCKET="fenro-e2e-$$-$RANDOM"
E2E_DIR=$(mktemp -d /tmp/fenro-e2e.XXXXXX)
E2E_FAILED=0

e2e_cleanup() {
  tmux -L "$E2E_SOCKET" kill-server 2>/dev/null || true
  rm -rf "$E2E_DIR" 2>/dev/null || { sleep 0.2; rm -rf "$E2E_DIR"; }
}
trap e2e_cleanup EXIT

t() { tmux -L "$E2E_SOCKET" -f /dev/null "$@"; }

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen:" >&2
  screen >&2 || true
  exit 1
}

check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  "$@" || fail "$what"
  echo "  ok: $what"
}

# An interactive shell in an 80 x 25 pane, with job control, so that fenro runs in it as a user
# runs it, and the terminal it leaves can be looked at with stty in the same pane.
start_shell() {
  cat >"$E2E_DIR/modes.sh" <<'MODES'
# The terminal modes a shell needs, each shown as ok-MODE or bad-MODE.
for m in icanon echo isig icrnl opost; do
  if stty -a | tr ' ;' '\n\n' | grep -qx -- "$m"; then printf 'ok-%s ' "$m"; else printf 'bad-%s ' "$m"; fi
done
echo "modes-end-$1"
MODES
  t new-session -d -s e2e -x 80 -y 25 \
    "env -i PATH=/usr/bin:/bin HOME=$E2E_DIR HISTFILE=/dev/null TERM=tmux-256color PS1='$ ' bash --norc --noprofile -i"
  t set -g remain-on-exit on
  wait_for_text '$' || fail "the shell did not start"
}

screen() { t capture-pane -p -t e2e; }
display() { t display -p -t e2e "$1"; }

# wait_for_text TEXT [SECONDS]: polls until TEXT shows on the screen.
wait_for_text() {
  local text=$1 limit=${2:-10} i
  for ((i = 0; i < limit * 20; i++)); do
    if screen | grep -qF -- "$text"; then return 0; fi
    sleep 0.05
  done
  return 1
}

wait_for_no_text() {
  local text=$1 limit=${2:-10} i
  for ((i = 0; i < limit * 20; i++)); do
    if ! screen | grep -qF -- "$text"; then return 0; fi
    sleep 0.05
  done
  return 1
}

# wait_for_screen FILE [SECONDS]: polls until the screen shows exactly the lines of FILE
# (trailing blanks ignored on both sides; the dump's U+00A0 for FFh is a blank on the terminal).
plain() { sed 's/\xc2\xa0/ /g; s/ *$//'; }
wait_for_screen() {
  local expected=$1 limit=${2:-10} i
  for ((i = 0; i < limit * 20; i++)); do
    if diff -q <(screen | plain) <(plain <"$expected") >/dev/null; then return 0; fi
    sleep 0.05
  done
  diff <(plain <"$expected") <(screen | plain) >&2 || true
  return 1
}

# Types a command line into the shell.
shell_line() { t send-keys -t e2e -l "$1"; t send-keys -t e2e Enter; }

# Runs fenro in the pane's shell; its exit status is shown afterwards as "fenro-exit=N".
run_fenro() {
  shell_line "clear; LANG=C.UTF-8 LC_ALL=C.UTF-8 $FENRO $*; echo fenro-exit=\$?"
}

fenro_pid() {
  local i pid
  for ((i = 0; i < 100; i++)); do
    pid=$(pgrep -P "$(display '#{pane_pid}')" -x fenro || true)
    if [ -n "$pid" ]; then echo "$pid"; return 0; fi
    sleep 0.05
  done
  return 1
}

# Sends the keys of a key script (the syntax of --keys) one by one. After Esc it waits longer
# than the terminal's Esc delay, so the next key is not taken for Alt plus that key.
send_script() {
  local script=$1 i=0 c name
  while ((i < ${#script})); do
    c=${script:i:1}
    if [ "$c" = "<" ]; then
      name=${script:i+1}
      name=${name%%>*}
      i=$((i + ${#name} + 2))
      case "$name" in
        Enter) t send-keys -t e2e Enter ;;
        Esc) t send-keys -t e2e Escape; sleep 0.15 ;;
        Tab) t send-keys -t e2e Tab ;;
        S-Tab) t send-keys -t e2e BTab ;;
        Space) t send-keys -t e2e Space ;;
        BS) t send-keys -t e2e BSpace ;;
        lt) t send-keys -t e2e -l "<" ;;
        Up | Down | Left | Right | Home | End | F1 | F2 | F3 | F4 | F5 | F6 | F7 | F8 | F9 | F10)
          t send-keys -t e2e "$name" ;;
        PgUp) t send-keys -t e2e PPage ;;
        PgDn) t send-keys -t e2e NPage ;;
        Ins) t send-keys -t e2e IC ;;
        Del) t send-keys -t e2e DC ;;
        Dump) ;;
        *) fail "send_script: no tmux key for <$name>" ;;
      esac
    else
      t send-keys -t e2e -l "$c"
      i=$((i + 1))
    fi
  done
}

# headless_screens KEYS ROOT OUT: runs fenro headless on ROOT with KEYS and writes the text of
# each dump as OUT.1, OUT.2, ... (25 lines each).
headless_screens() {
  local keys=$1 root=$2 out=$3
  printf '%s' "$keys" >"$E2E_DIR/keys.txt"
  rm -f "$E2E_DIR/dump.txt"
  "$FENRO" --root "$root" --keys "$E2E_DIR/keys.txt" --dump "$E2E_DIR/dump.txt" 2>/dev/null || true
  awk -v out="$out" '
    /^screen text/ { n++; row = -1; next }
    row < 0 { row++; next }
    row < 25 { print > (out "." n); row++ }
  ' "$E2E_DIR/dump.txt"
}

# The terminal as a shell needs it after fenro: normal screen, cursor shown, sane modes.
expect_restored_terminal() {
  local status=$1
  check "fenro ended with status $status" wait_for_text "fenro-exit=$status"
  check "normal screen (alternate_on 0)" test "$(display '#{alternate_on}')" = 0
  check "cursor visible" test "$(display '#{cursor_flag}')" = 1
  check "mouse reports off" test "$(display '#{mouse_sgr_flag}#{mouse_button_flag}')" = 00
  expect_sane_modes
}

# Runs stty in the pane's shell and checks icanon, echo, isig, icrnl and opost are all set.
E2E_MODES_RUN=0
expect_sane_modes() {
  E2E_MODES_RUN=$((E2E_MODES_RUN + 1))
  shell_line "clear; sh $E2E_DIR/modes.sh $E2E_MODES_RUN"
  check "stty runs in the same pane" wait_for_text "modes-end-$E2E_MODES_RUN"
  if screen | grep -q 'bad-'; then fail "terminal modes not restored: $(screen | grep -o 'bad-[a-z]*' | tr '\n' ' ')"; fi
  echo "  ok: icanon echo isig icrnl opost all set"
}
