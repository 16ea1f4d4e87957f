#!/usr/bin/env bash
# End to end on real folders, through the headless front-end:
# - a Save at Quit that fails brings the editor back with the edited font, which can then be
#   saved under another name; a Save abandoned at its prompt still ends the program;
# - links that lead outside --root are refused for reading and writing, and the files they lead
#   to stay as they were;
# - saves killed with SIGKILL at random moments leave the font whole, and the next run's save
#   removes what they left, and only that.
#   FENRO=path/to/fenro tests/e2e/save_safety.sh
set -euo pipefail
: "${FENRO:?FENRO must name the fenro binary}"
echo "== save_safety"
dir=$(mktemp -d /tmp/fenro-safety.XXXXXX)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
font() { awk -v s="$1" 'BEGIN { for (i = 0; i < 12288; i++) printf "%c", (i * 5 + s) % 253 + 1 }' LC_ALL=C; }
run() {  # run ROOT KEYS: runs fenro headless, sets status
  printf '%s' "$2" >"$dir/keys"
  status=0
  "$FENRO" --root "$1" --keys "$dir/keys" --dump "$dir/dump" >/dev/null 2>&1 || status=$?
}

# A failed Save at Quit: the file is read-only, so the Save is refused.
mkdir "$dir/quit"
font 1 >"$dir/quit/roman.kdf"
chmod 0444 "$dir/quit/roman.kdf"
cp "$dir/quit/roman.kdf" "$dir/old.kdf"
run "$dir/quit" ' roman.kdf<Enter><Tab><Space>qyy<Enter><Dump><Esc><Dump>qyysafe<Enter>'
[ "$status" = 0 ] || fail "fenro ended with status $status"
grep -qF 'Unable to write to file : C:\ROMAN.KDF' "$dir/dump" || fail "no message box"
grep -qF 'ASCII TABLE' "$dir/dump" || fail "the editor did not come back"
cmp -s "$dir/old.kdf" "$dir/quit/roman.kdf" || fail "the read-only font changed"
[ -f "$dir/quit/SAFE.KDF" ] || fail "the font was not saved under another name"
cmp -s "$dir/old.kdf" "$dir/quit/SAFE.KDF" && fail "the edit was lost"
[ "$(cmp -l "$dir/old.kdf" "$dir/quit/SAFE.KDF" | wc -l)" = 1 ] || fail "more than the one dot changed"
echo "  ok: after the failed Save at Quit the editor is back, and the edit is saved elsewhere"
run "$dir/quit" ' roman.kdf<Enter>qyy<Esc><Esc>'
[ "$status" = 0 ] || fail "an abandoned Save at Quit did not end the program ($status)"
echo "  ok: a Save abandoned at its prompt still ends the program"

# Links that lead outside the root.
mkdir -p "$dir/out/dir" "$dir/links/fonts"
echo secret >"$dir/out/x"
ln -s / "$dir/links/rootl"
ln -s ../out/x "$dir/links/roman.kdf"
ln -s "$dir/out/dir" "$dir/links/elsew"
ln -s fonts/../fonts "$dir/links/inside"
font 2 >"$dir/links/fonts/real.kdf"
run "$dir/links" ' rootl\etc\passwd<Enter><Dump><Esc>groman.kdf<Enter><Dump><Esc>selsew\new.kdf<Enter><Dump><Esc>sroman.kdf<Enter><Dump><Esc>ginside\real.kdf<Enter>scopy<Enter>qyn'
[ "$status" = 0 ] || fail "fenro ended with status $status"
grep -qF '** Unable to read> C:\ROOTL\ETC\PASSWD.KDF **' "$dir/dump" || fail "/etc/passwd was not refused"
grep -qF '** Unable to read> C:\ROMAN.KDF **' "$dir/dump" || fail "the outside file was not refused"
grep -qF 'Unable to write to file : C:\ROMAN.KDF' "$dir/dump" || fail "the outside save was not refused"
grep -qF 'Unable to read> C:\INSIDE' "$dir/dump" && fail "a link inside was refused"
cmp -s "$dir/links/fonts/real.kdf" "$dir/links/COPY.KDF" || fail "a link inside did not work"
grep -q 'root:' "$dir/dump" && fail "a file outside the root was shown"
[ "$(cat "$dir/out/x")" = secret ] || fail "the outside file changed"
[ -z "$(ls -A "$dir/out/dir")" ] || fail "a file was created outside: $(ls -A "$dir/out/dir")"
[ "$(ls -A "$dir/links")" = "$(printf 'COPY.KDF\nelsew\nfonts\ninside\nroman.kdf\nrootl')" ] ||
  fail "the folder changed: $(ls -A "$dir/links")"
echo "  ok: links outside the root are refused for reading and writing, one inside works"

# Saves killed at random moments: each run saves the font 40 times under one name.
mkdir "$dir/kill"
font 3 >"$dir/kill/roman.kdf"
chmod 0600 "$dir/kill/roman.kdf"
cp "$dir/kill/roman.kdf" "$dir/old.kdf"
keys=' roman.kdf<Enter><Tab><Space><Tab>'  # the second Tab stores the dot in the font
for ((i = 0; i < 40; i++)); do keys+='s<Enter>'; done
printf '%s' "${keys}qyn" >"$dir/killkeys"
kills=0
saved=0
for ((k = 0; k < ${FENRO_KILLS:-40}; k++)); do
  "$FENRO" --root "$dir/kill" --keys "$dir/killkeys" --dump /dev/null >/dev/null 2>&1 &
  pid=$!
  sleep "0.0$((RANDOM % 10))"
  kill -9 "$pid" 2>/dev/null && kills=$((kills + 1))
  wait "$pid" 2>/dev/null || true
  [ "$(stat -c %s "$dir/kill/roman.kdf")" = 12288 ] || fail "the font is not whole after a kill"
  [ "$(stat -c %a "$dir/kill/roman.kdf")" = 600 ] || fail "the font lost its mode after a kill"
  if ! cmp -s "$dir/old.kdf" "$dir/kill/roman.kdf"; then
    [ "$(cmp -l "$dir/old.kdf" "$dir/kill/roman.kdf" | wc -l)" = 1 ] || fail "a font mixed of two"
    saved=$((saved + 1))
  fi
done
[ "$saved" -gt 0 ] || fail "no killed run saved at all"
# What a killed save leaves under one of its hidden names: a file marked as its own, which the
# next save removes; a user's file under a name alike stays.
echo stale >"$dir/kill/.fenro-03"
python3 -c 'import os, sys; p = sys.argv[1]; os.setxattr(p, "user.fenro.temporary", str(os.stat(p).st_ino).encode())' \
  "$dir/kill/.fenro-03"
echo "a user's" >"$dir/kill/.fenro-0123456789ab"
run "$dir/kill" ' roman.kdf<Enter>s<Enter>qyn'
[ "$status" = 0 ] || fail "the run after the kills ended with status $status"
[ "$(ls -A "$dir/kill" | tr '\n' ' ')" = ".fenro-0123456789ab roman.kdf " ] ||
  fail "left in the folder: $(ls -A "$dir/kill")"
echo "  ok: $kills runs killed during saves, the font always whole, nothing left after the next save"
echo "  ok: a user's file under a name like a temporary one stays"
echo "PASS: save_safety"
