#!/usr/bin/env bash
# One preview session in a real terminal, checked against a headless run of the same keys:
# the editor screen, the whole picture with its prompt, Backspace past the left and top edges,
# optionally a resize while the preview shows, glyphs typed over every row down to the last, and
# the editor screen whole again after leaving the preview, the same as before it.
#   FENRO=... SHOT_CHECK=... preview.sh xterm|kitty|mlterm COLUMNSxROWS colour|hercules [COLUMNSxROWS]
# RT_SIXEL_SCROLLING=true starts xterm with its sixelScrolling resource on.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
kind=$1 size=$2 adapter=$3 resize=${4:-}
columns=${size%x*} rows=${size#*x}

backspaces=$(printf '<BS>%.0s' $(seq 60))
sentence='The_quick_brown_fox_jumps_over_the_lazy_dog=0123456789/'
typed=
while ((${#typed} < 360)); do typed+=$sentence; done
typed=${typed:0:360}  # from place -33 back to 327: every row, the last ones beyond the screen
# Dumps: 1 title, 2 font name prompt, 3 editor, 4 colour prompt, 5 picture, 6 after the
# Backspaces, 7 after the typing, 8 editor again.
rt_headless "<Dump><Enter><Dump>fonts\roman.kdf<Enter><Dump>v<Dump>14<Enter><Dump>$backspaces<Dump>$typed<Dump><Enter><Dump>" \
  "$adapter" "$RT_DIR/expected"
# The same screen, but for the cursor: text mode 3 shows it again.
cmp -s <(tail -n +2 "$RT_DIR/expected.3") <(tail -n +2 "$RT_DIR/expected.8") ||
  { echo "FAIL: the headless editor screens before and after the preview differ" >&2; exit 1; }

name="$kind $size $adapter${resize:+, resized to $resize}"
[ "${RT_SIXEL_SCROLLING:-false}" = true ] && name+=", sixel scrolling resource on"
echo "== $name"
rm -rf "$RT_DIR/root" && rt_make_root "$RT_DIR/root"
rt_open_terminal "$kind" "$columns" "$rows" --root "$RT_DIR/root" --adapter "$adapter" ||
  { echo "FAIL: $name: the terminal did not open" >&2; exit 1; }
failed=0
step() { "$@" || failed=1; }
# Each prompt is waited for before its keys: the program empties the keyboard at some of them.
rt_expect_cells "title screen" "$RT_DIR/expected.1" "$columns" "$rows" || exit 1
rt_keys "<Enter>"
rt_expect_cells "font name prompt" "$RT_DIR/expected.2" "$columns" "$rows" || exit 1
rt_keys 'fonts\roman.kdf<Enter>'
step rt_expect_cells "editor screen" "$RT_DIR/expected.3" "$columns" "$rows"
cp "$RT_DIR/cells.ppm" "$RT_DIR/editor.ppm"
rt_keys "v"
step rt_expect_cells "colour prompt" "$RT_DIR/expected.4" "$columns" "$rows"
rt_keys "14<Enter>"
step rt_expect_picture "whole picture" "$RT_DIR/expected.5" "$columns" "$rows"
rt_keys "$backspaces"
step rt_expect_picture "60 Backspaces over the edges" "$RT_DIR/expected.6" "$columns" "$rows"
if [ -n "$resize" ]; then
  rt_resize "${resize%x*}" "${resize#*x}"
  columns=${resize%x*} rows=${resize#*x}
  step rt_expect_picture "resized to $resize" "$RT_DIR/expected.6" "$columns" "$rows"
fi
rt_keys "$typed"
step rt_expect_picture "360 glyphs typed, every row" "$RT_DIR/expected.7" "$columns" "$rows"
rt_keys "<Enter>"
if [ -n "$resize" ]; then
  step rt_expect_cells "editor screen after the preview" "$RT_DIR/expected.8" "$columns" "$rows"
else
  step rt_expect_cells "editor screen after the preview, as before it" "$RT_DIR/expected.8" \
    "$columns" "$rows" "$RT_DIR/editor.ppm"
fi
rt_close_terminal
if ((failed)); then
  echo "FAIL: $name" >&2
  exit 1
fi
echo "PASS: $name"
