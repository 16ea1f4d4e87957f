# shellcheck shell=bash
# Helpers for the real-terminal sessions: an X server of their own (Xvfb), a real terminal
# (xterm in VT340 mode, which draws sixel, or kitty) running fenro, keys typed with xdotool, the
# window shot with ImageMagick's import, and the shots checked by shot_check against the screen
# dumps of a headless run of the same keys. Every wait polls with a time limit.
#
# The session script sources this file with FENRO and SHOT_CHECK set.

: "${FENRO:?FENRO must name the fenro binary}"
: "${SHOT_CHECK:?SHOT_CHECK must name the shot checker}"
RT_DIR=$(mktemp -d /tmp/fenro-realterm.XXXXXX)
RT_XVFB=
RT_TERM_PID=
RT_WINDOW=

rt_cleanup() {
  rt_close_terminal
  if [ -n "$RT_XVFB" ]; then kill "$RT_XVFB" 2>/dev/null && wait "$RT_XVFB" 2>/dev/null; fi
  # RT_KEEP=DIR keeps the shots and dumps of the last session there, for looking at a failure.
  if [ -n "${RT_KEEP:-}" ]; then rm -rf "$RT_KEEP/last" && cp -r "$RT_DIR" "$RT_KEEP/last"; fi
  rm -rf "$RT_DIR"
}
trap rt_cleanup EXIT

# Starts Xvfb on a free display; returns 1 (with the reason in $RT_DIR/xvfb.log) when it cannot.
rt_start_x() {
  command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >"$RT_DIR/xvfb.log"; return 1; }
  : >"$RT_DIR/display"
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$RT_DIR/display" \
    >"$RT_DIR/xvfb.log" 2>&1 &
  RT_XVFB=$!
  local i
  for ((i = 0; i < 100; i++)); do
    if [ -s "$RT_DIR/display" ]; then
      DISPLAY=":$(head -1 "$RT_DIR/display")"
      export DISPLAY
      return 0
    fi
    kill -0 "$RT_XVFB" 2>/dev/null || break
    sleep 0.05
  done
  RT_XVFB=
  return 1
}

# A font whose glyphs are dense and all different, in the root's fonts folder.
rt_make_root() {
  mkdir -p "$1/fonts"
  LC_ALL=C awk 'BEGIN { for (i = 0; i < 12288; i++) printf "%c", (i * 7 + 3) % 251 + 1 }' \
    >"$1/fonts/roman.kdf"
}

# rt_open_terminal KIND COLUMNS ROWS FENRO_ARGS...: KIND xterm, kitty or mlterm. Waits for the
# window and keeps its id in RT_WINDOW. A terminal that ends before its window shows (a busy X
# server can turn a connection away) is started again, up to three times.
rt_open_terminal() {
  local _
  for _ in 1 2 3; do
    rt_try_terminal "$@" && return 0
    rt_close_terminal
    sleep 0.5
  done
  cat "$RT_DIR/term.log" >&2
  return 1
}

rt_try_terminal() {
  local kind=$1 columns=$2 rows=$3
  shift 3
  local title="fenro-realterm-$$-$RANDOM"
  cat >"$RT_DIR/inner.sh" <<INNER
#!/bin/sh
LANG=C.UTF-8 LC_ALL=C.UTF-8 "$FENRO" $*
echo "\$?" >"$RT_DIR/status"
INNER
  chmod +x "$RT_DIR/inner.sh"
  rm -f "$RT_DIR/status"
  case "$kind" in
    xterm)
      xterm -ti vt340 -geometry "${columns}x$rows" -T "$title" -fg white -bg black \
        -xrm 'XTerm*numColorRegisters: 256' -xrm 'XTerm*cursorBlink: never' \
        -xrm "XTerm*sixelScrolling: ${RT_SIXEL_SCROLLING:-false}" -xrm 'XTerm*scrollBar: false' \
        -e "$RT_DIR/inner.sh" >"$RT_DIR/term.log" 2>&1 &
      ;;
    kitty)
      LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE -T "$title" -o font_size=10 \
        -o initial_window_width="${columns}c" -o initial_window_height="${rows}c" \
        -o remember_window_size=no -o window_padding_width=0 -o cursor_blink_interval=0 \
        -o enable_audio_bell=no -o background=#000000 -o foreground=#ffffff \
        -o placement_strategy=top-left -o confirm_os_window_close=0 -o linux_display_server=x11 \
        "$RT_DIR/inner.sh" >"$RT_DIR/term.log" 2>&1 &
      ;;
    mlterm)
      mlterm --geometry "${columns}x$rows" --title "$title" -f white -b black --sb=false \
        -e "$RT_DIR/inner.sh" >"$RT_DIR/term.log" 2>&1 &
      ;;
  esac
  RT_TERM_PID=$!
  RT_KIND=$kind
  local i
  RT_WINDOW=
  for ((i = 0; i < 200; i++)); do
    RT_WINDOW=$(xdotool search --name "^$title\$" 2>/dev/null | head -1)
    [ -n "$RT_WINDOW" ] && break
    kill -0 "$RT_TERM_PID" 2>/dev/null || break
    sleep 0.05
  done
  [ -n "$RT_WINDOW" ] || return 1
  xdotool windowfocus --sync "$RT_WINDOW" 2>/dev/null || true
  return 0
}

rt_close_terminal() {
  if [ -n "$RT_TERM_PID" ]; then
    kill "$RT_TERM_PID" 2>/dev/null
    wait "$RT_TERM_PID" 2>/dev/null
  fi
  RT_TERM_PID=
  RT_WINDOW=
}

# The window's geometry: RT_WIDTH, RT_HEIGHT in pixels.
rt_window_size() {
  eval "$(xdotool getwindowgeometry --shell "$RT_WINDOW" | grep -E '^(WIDTH|HEIGHT)=')"
  RT_WIDTH=$WIDTH
  RT_HEIGHT=$HEIGHT
}

rt_shot() { import -depth 8 -window "$RT_WINDOW" "ppm:$1" 2>/dev/null; }

# Sends the keys of a key script (the syntax of --keys) through the X server, as typed.
rt_keys() {
  local script=$1 i=0 c name text=
  xdotool windowfocus --sync "$RT_WINDOW" 2>/dev/null || true
  flush() {
    if [ -n "$text" ]; then xdotool type --delay 3 -- "$text"; text=; fi
  }
  while ((i < ${#script})); do
    c=${script:i:1}
    if [ "$c" = "<" ]; then
      name=${script:i+1}
      name=${name%%>*}
      i=$((i + ${#name} + 2))
      flush
      case "$name" in
        Enter) xdotool key Return ;;
        BS) xdotool key BackSpace ;;
        Dump) ;;
        *) echo "rt_keys: no key for <$name>" >&2; return 1 ;;
      esac
    else
      text+=$c
      i=$((i + 1))
    fi
  done
  flush
}

# rt_headless KEYS ADAPTER OUT: the dumps of a headless run, one file each: OUT.1, OUT.2, ...
rt_headless() {
  local keys=$1 adapter=$2 out=$3
  rm -rf "$RT_DIR/headless" && rt_make_root "$RT_DIR/headless"
  printf '%s' "$keys" >"$RT_DIR/keys.txt"
  rm -f "$RT_DIR/dump.txt" "$out".*
  "$FENRO" --root "$RT_DIR/headless" --adapter "$adapter" --keys "$RT_DIR/keys.txt" \
    --dump "$RT_DIR/dump.txt" 2>/dev/null
  awk -v out="$out" '/^screen / { n++ } { print > (out "." n) }' "$RT_DIR/dump.txt"
}

# The cell geometry of the open terminal with COLUMNS x ROWS cells: RT_BORDER, RT_CW, RT_CH.
rt_cells() {
  local columns=$1 rows=$2
  rt_window_size
  case "$RT_KIND" in
    xterm | mlterm) RT_BORDER=2 ;;
    *) RT_BORDER=0 ;;
  esac
  RT_CW=$(((RT_WIDTH - 2 * RT_BORDER) / columns))
  RT_CH=$(((RT_HEIGHT - 2 * RT_BORDER) / rows))
}

# The picture's place for a COLUMNS x ROWS terminal, as the front-end puts it: PIC_LEFT, PIC_TOP,
# PIC_WIDTH, PIC_HEIGHT. A sixel picture stops a band short of the terminal's last line.
rt_picture_place() {
  local columns=$1 rows=$2 visible origin_row above_last
  visible=$((rows > 25 ? 25 : rows))
  origin_row=$(((rows - visible) / 2))
  PIC_LEFT=$((RT_BORDER + (columns - 80) / 2 * RT_CW))
  PIC_TOP=$((RT_BORDER + origin_row * RT_CH))
  PIC_WIDTH=$((80 * RT_CW))
  PIC_HEIGHT=$((visible * RT_CH))
  if [ "$RT_KIND" != kitty ]; then
    above_last=$((rows - 1 - origin_row))
    if ((visible >= above_last)); then PIC_HEIGHT=$((above_last * RT_CH - 5)); fi
  fi
}

# rt_expect_picture WHAT DUMP COLUMNS ROWS: polls until the shot shows the dump's picture.
rt_expect_picture() {
  local what=$1 dump=$2 columns=$3 rows=$4 i result scaled=
  # Sixel pictures come scaled by fenro, pixel for pixel; kitty scales its images itself.
  [ "$RT_KIND" = kitty ] && scaled=1
  for ((i = 0; i < 60; i++)); do
    rt_cells "$columns" "$rows"
    rt_picture_place "$columns" "$rows"
    rt_shot "$RT_DIR/shot.ppm"
    if result=$("$SHOT_CHECK" picture "$RT_DIR/shot.ppm" "$dump" "$PIC_LEFT" "$PIC_TOP" \
      "$PIC_WIDTH" "$PIC_HEIGHT" "$RT_BORDER" "$RT_BORDER" $((columns * RT_CW)) \
      $((rows * RT_CH)) ${scaled:+scaled}); then
      # Settled: the next shot is the same.
      sleep 0.2
      rt_shot "$RT_DIR/again.ppm"
      if "$SHOT_CHECK" same "$RT_DIR/shot.ppm" "$RT_DIR/again.ppm" >/dev/null; then
        echo "  ok: $what: $result"
        return 0
      fi
    fi
    sleep 0.25
  done
  echo "FAIL: $what: $result" >&2
  cp "$RT_DIR/shot.ppm" "$RT_DIR/failed-$(date +%s%N).ppm"
  return 1
}

# rt_expect_cells WHAT DUMP COLUMNS ROWS [SAME_AS_SHOT]: polls until the shot shows the text
# dump's cells (and, given a shot, is that shot pixel for pixel). Keeps the shot as $RT_DIR/cells.ppm.
rt_expect_cells() {
  local what=$1 dump=$2 columns=$3 rows=$4 same=${5:-} i result left top
  if [ "$RT_KIND" = mlterm ]; then
    rt_expect_settled "$what" "$dump" "$columns" "$rows" "$same"
    return
  fi
  for ((i = 0; i < 60; i++)); do
    rt_cells "$columns" "$rows"
    left=$((RT_BORDER + (columns - 80) / 2 * RT_CW))
    top=$((RT_BORDER + (rows - (rows > 25 ? 25 : rows)) / 2 * RT_CH))
    rt_shot "$RT_DIR/cells.ppm"
    if result=$("$SHOT_CHECK" cells "$RT_DIR/cells.ppm" "$dump" "$left" "$top" "$RT_CW" "$RT_CH"); then
      # shellcheck disable=SC2046 # the cursor cell is four numbers or none
      if [ -z "$same" ] || result="$result; $("$SHOT_CHECK" same "$same" "$RT_DIR/cells.ppm" \
        $(rt_cursor_cell "$dump" "$left" "$top"))"; then
        echo "  ok: $what: $result"
        return 0
      fi
    fi
    sleep 0.25
  done
  echo "FAIL: $what: $result" >&2
  return 1
}

# The pixels around the dump's cursor cell (LEFT TOP WIDTH HEIGHT), for leaving it out of a
# comparison; none when the dump's cursor is hidden.
rt_cursor_cell() {
  local dump=$1 left=$2 top=$3 column row shape
  read -r column row shape < <(sed -n '1s/.*cursor \([0-9]*\),\([0-9]*\) shape \(....\).*/\1 \2 \3/p' "$dump")
  (((16#$shape & 16#2000) == 0)) || return 0
  # A pixel more on each side: some terminals draw the cursor a little past its cell. mlterm
  # draws the cursor's line again with it, and its line characters reach past their cells.
  if [ "$RT_KIND" = mlterm ]; then
    echo 0 $((top + row * RT_CH - 1)) $((RT_BORDER * 2 + 200 * RT_CW)) $((RT_CH + 2))
  else
    echo $((left + column * RT_CW - 1)) $((top + row * RT_CH - 1)) $((RT_CW + 2)) $((RT_CH + 2))
  fi
}

# For mlterm, whose fallback fonts draw line and block characters past their cells: polls until
# the screen has changed from the last one kept and stays the same for a moment (and, given a
# shot, is that shot). Keeps the shot as $RT_DIR/cells.ppm.
rt_expect_settled() {
  local what=$1 dump=$2 columns=$3 rows=$4 same=$5 i cursor
  rt_cells "$columns" "$rows"
  cursor=$(rt_cursor_cell "$dump" $((RT_BORDER + (columns - 80) / 2 * RT_CW)) \
    $((RT_BORDER + (rows - (rows > 25 ? 25 : rows)) / 2 * RT_CH)))
  for ((i = 0; i < 60; i++)); do
    rt_shot "$RT_DIR/cells.ppm"
    sleep 0.3
    rt_shot "$RT_DIR/again.ppm"
    if "$SHOT_CHECK" same "$RT_DIR/cells.ppm" "$RT_DIR/again.ppm" >/dev/null &&
      ! "$SHOT_CHECK" same "$RT_DIR/cells.ppm" "$RT_DIR/kept.ppm" >/dev/null 2>&1; then
      cp "$RT_DIR/cells.ppm" "$RT_DIR/kept.ppm"
      # shellcheck disable=SC2086 # the cursor cell is four numbers or none
      if [ -z "$same" ] || "$SHOT_CHECK" same "$same" "$RT_DIR/cells.ppm" $cursor >/dev/null; then
        echo "  ok: $what: the screen settled${same:+, the same as before}"
        return 0
      fi
    fi
  done
  echo "FAIL: $what: the screen did not settle${same:+ as before (cursor cell ${cursor:-none})}" >&2
  return 1
}

# rt_resize COLUMNS ROWS: resizes the window to that many cells of the current size.
rt_resize() {
  local columns=$1 rows=$2
  xdotool windowsize --sync "$RT_WINDOW" $((2 * RT_BORDER + columns * RT_CW)) \
    $((2 * RT_BORDER + rows * RT_CH)) 2>/dev/null ||
    xdotool windowsize "$RT_WINDOW" $((2 * RT_BORDER + columns * RT_CW)) \
      $((2 * RT_BORDER + rows * RT_CH))
}

rt_wait_status() {
  local i
  for ((i = 0; i < 100; i++)); do
    [ -s "$RT_DIR/status" ] && { cat "$RT_DIR/status"; return 0; }
    sleep 0.05
  done
  echo none
}
