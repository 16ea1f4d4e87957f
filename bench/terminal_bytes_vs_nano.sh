#!/usr/bin/env bash
# Bytes the editor sends to an xterm-256color terminal per key, against nano in the same setup:
# each program runs alone in an 80 x 25 tmux pane, and tmux's pipe-pane counts every byte it
# writes. A key's figure is what arrives after the key until the output has been quiet a while.
#   bench/terminal_bytes_vs_nano.sh [path/to/fenro]
# Figures: a grid cursor move (Right in the editing grid), a whole-grid change (Reverse: every
# one of the 384 dots of a checkerboard glyph turns) and, for nano, a cursor move in a file of 80-column lines.
set -euo pipefail
fenro=$(realpath "${1:-build-ci/fenro}")
moves=20
socket="fenro-bytes-$$"
dir=$(mktemp -d)
t() { tmux -L "$socket" -f /dev/null "$@"; }
trap 't kill-server 2>/dev/null || true; rm -rf "$dir"' EXIT

command -v tmux >/dev/null || { echo "tmux is not installed" >&2; exit 1; }

size() { stat -c %s "$dir/out"; }
# Waits until the output has not grown for 150 ms (at most 5 s).
settle() {
  local last now i
  last=$(size)
  for ((i = 0; i < 100; i++)); do
    sleep 0.15
    now=$(size)
    [ "$now" = "$last" ] && return 0
    last=$now
  done
}
wait_for_text() {
  local i
  for ((i = 0; i < 200; i++)); do
    if t capture-pane -p -t bytes | grep -qF -- "$1"; then return 0; fi
    sleep 0.05
  done
  echo "\"$1\" did not show" >&2
  t capture-pane -p -t bytes >&2
  exit 1
}
# start COMMAND: runs it alone in a fresh 80 x 25 pane of a server of its own (a new server
# for each, as one being killed may still hold its socket), its output counted from the start.
servers=0
start() {
  t kill-server 2>/dev/null || true
  servers=$((servers + 1))
  socket="fenro-bytes-$$-$servers"
  : >"$dir/out"
  t new-session -d -s bytes -x 80 -y 25 "sleep 0.3; exec env TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 $1"
  t pipe-pane -o -t bytes "cat >>'$dir/out'"
}
# per_key KEY COUNT: the bytes each of COUNT presses of KEY sends, on average (integer).
per_key() {
  local key=$1 count=$2 before k
  settle
  before=$(size)
  for ((k = 0; k < count; k++)); do
    t send-keys -t bytes "$key"
    settle
  done
  echo $((($(size) - before) / count))
}

# A font whose every glyph is a checkerboard (no two neighbours alike, the most a grid change can
# cost), and a text file for nano.
mkdir "$dir/root"
for ((k = 0; k < 256 * 24; k++)); do printf '\125\252'; done >"$dir/root/BENCH.KDF"
for ((line = 0; line < 40; line++)); do printf '%080d\n' 0; done >"$dir/text.txt"

start "$fenro --root $dir/root"
wait_for_text "Press Any Key to Continue"
t send-keys -t bytes Enter
wait_for_text "BENCH.KDF"
t send-keys -t bytes Enter
wait_for_text "Copy  Erase"
t send-keys -t bytes Tab  # from the character table into the grid
fenro_move=$(per_key Right "$moves")
fenro_grid=$(per_key r 10)

nano_move="nano is not installed"
if command -v nano >/dev/null; then
  start "nano -I --restricted $dir/text.txt"
  wait_for_text "000000"
  nano_move=$(per_key Right "$moves")
fi

echo "bytes per key, xterm-256color, 80 x 25 (tmux pipe-pane):"
echo "  fenro grid cursor move:   $fenro_move"
echo "  fenro whole-grid change:  $fenro_grid"
echo "  nano cursor move:         $nano_move"
