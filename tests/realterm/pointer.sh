#!/usr/bin/env bash
# One pointer session in a real xterm, clicked and dragged with xdotool, checked against a
# headless run of the keys a hand would type: names of the listing picked, a code of the table,
# a command word, a drag along a row and down a diagonal, the choices of the Quit questions; the
# font saved at the end is the one the keys save. With "tmux", fenro runs in tmux (its mouse on)
# inside the xterm, and tmux hands the clicks on.
#   FENRO=... SHOT_CHECK=... pointer.sh COLUMNSxROWS [tmux]
set -uo pipefail
source "$(dirname "$0")/lib.sh"
size=$1 via=${2:-}
columns=${size%x*} rows=${size#*x}
name="xterm $size pointer${via:+ through $via}"
echo "== $name"

drag=$(printf '<Right><Space>%.0s' $(seq 8))$(printf '<PgDn><Space>%.0s' $(seq 3))
# Dumps: 1 title, 2 the root's listing, 3 the listing of FONTS, 4 the editor, 5 code "A" erased,
# 6 the drag drawn, 7 the Quit question, 8 the Save question, 9 the name prompt.
rt_headless "<Dump><Enter><Dump><Enter><Dump><Right><Right><Enter><Dump><Down><Down><Down><Down>E<Dump><Tab><PgDn><PgDn><Space>$drag<Dump>Q<Dump>Y<Dump>Y<Dump><Enter>" \
  colour "$RT_DIR/expected"
cp "$RT_DIR/headless/fonts/roman.kdf" "$RT_DIR/expected.kdf"

rm -rf "$RT_DIR/root" && rt_make_root "$RT_DIR/root"
program=$FENRO
if [ "$via" = tmux ]; then
  printf 'set -g mouse on\nset -g status off\n' >"$RT_DIR/tmux.conf"
  cat >"$RT_DIR/fenro-in-tmux" <<INNER
#!/bin/sh
exec tmux -L fenro-pointer-$$ -f "$RT_DIR/tmux.conf" new-session "TERM=tmux-256color $FENRO \$*"
INNER
  chmod +x "$RT_DIR/fenro-in-tmux"
  program=$RT_DIR/fenro-in-tmux
fi
FENRO=$program rt_open_terminal xterm "$columns" "$rows" --root "$RT_DIR/root" ||
  { echo "FAIL: $name: the terminal did not open" >&2; exit 1; }

# The pixel in the middle of a cell of fenro's 80 x 25 screen, centred in the terminal.
cell_x() { echo $((RT_BORDER + ((columns - 80) / 2 + $1) * RT_CW + RT_CW / 2)); }
cell_y() { echo $((RT_BORDER + ((rows - (rows > 25 ? 25 : rows)) / 2 + $1) * RT_CH + RT_CH / 2)); }
click() {
  rt_cells "$columns" "$rows"
  xdotool mousemove --window "$RT_WINDOW" "$(cell_x "$1")" "$(cell_y "$2")" click 1
}
# drag COLUMN ROW COLUMN ROW ...: the button down at the first cell, moved to each of the others
# in one jump, and up at the last.
drag() {
  rt_cells "$columns" "$rows"
  xdotool mousemove --window "$RT_WINDOW" "$(cell_x "$1")" "$(cell_y "$2")" mousedown 1
  shift 2
  while (($# >= 2)); do
    sleep 0.05
    xdotool mousemove --window "$RT_WINDOW" "$(cell_x "$1")" "$(cell_y "$2")"
    shift 2
  done
  sleep 0.05
  xdotool mouseup 1
}

failed=0
step() { "$@" || failed=1; }
rt_expect_cells "title screen" "$RT_DIR/expected.1" "$columns" "$rows" || exit 1
rt_keys "<Enter>"
rt_expect_cells "the root's listing" "$RT_DIR/expected.2" "$columns" "$rows" || exit 1
click 14 8  # FONTS\
rt_expect_cells "FONTS\\ clicked: its listing" "$RT_DIR/expected.3" "$columns" "$rows" || exit 1
click 45 8  # ROMAN.KDF
step rt_expect_cells "ROMAN.KDF clicked: the editor" "$RT_DIR/expected.4" "$columns" "$rows"
click 43 11  # the code of "A"
click 10 2   # Erase
step rt_expect_cells "code A clicked, Erase clicked" "$RT_DIR/expected.5" "$columns" "$rows"
drag 5 9 13 9 16 12
step rt_expect_cells "a drag along a row and down a diagonal" "$RT_DIR/expected.6" "$columns" "$rows"
click 74 2  # Quit
step rt_expect_cells "Quit clicked" "$RT_DIR/expected.7" "$columns" "$rows"
click 33 12  # Yes
step rt_expect_cells "Yes clicked" "$RT_DIR/expected.8" "$columns" "$rows"
click 35 12  # Yes
step rt_expect_cells "Yes clicked: the name prompt" "$RT_DIR/expected.9" "$columns" "$rows"
rt_keys "<Enter>"
for ((i = 0; i < 100; i++)); do
  cmp -s "$RT_DIR/root/fonts/roman.kdf" "$RT_DIR/expected.kdf" && break
  sleep 0.1
done
if cmp -s "$RT_DIR/root/fonts/roman.kdf" "$RT_DIR/expected.kdf"; then
  echo "  ok: the font saved is the one the keys save"
else
  echo "FAIL: the font saved differs from the one the keys save" >&2
  failed=1
fi
rt_close_terminal
if ((failed)); then
  echo "FAIL: $name" >&2
  exit 1
fi
echo "PASS: $name"
