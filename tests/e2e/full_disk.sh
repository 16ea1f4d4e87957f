#!/usr/bin/env bash
# End to end on a real file system that is full: a Save into a 16 KiB tmpfs that holds the old
# 12288-byte font has no room for the new one. The Save is reported in the message box, the old
# font stays byte for byte, no temporary file is left, and editing goes on to a normal end.
# Mounting needs root: without it the session is skipped.
#   FENRO=path/to/fenro tests/e2e/full_disk.sh
set -euo pipefail
: "${FENRO:?FENRO must name the fenro binary}"
echo "== full_disk"
dir=$(mktemp -d /tmp/fenro-full.XXXXXX)
cleanup() {
  umount "$dir/root" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT
mkdir "$dir/root"
if ! mount -t tmpfs -o size=16k tmpfs "$dir/root" 2>/dev/null; then
  echo "SKIP: full_disk (cannot mount a tmpfs here)"
  exit 0
fi
awk 'BEGIN { for (i = 0; i < 12288; i++) printf "%c", (i * 5 + 1) % 253 + 1 }' LC_ALL=C \
  >"$dir/root/roman.kdf"
cp "$dir/root/roman.kdf" "$dir/old.kdf"
# Load, set a dot, Save under the offered name (fails), Esc the message, Quit without saving.
printf '%s' ' roman.kdf<Enter><Tab><Space>s<Enter><Dump><Esc>qyn' >"$dir/keys"
status=0
"$FENRO" --root "$dir/root" --keys "$dir/keys" --dump "$dir/dump" || status=$?
fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$status" = 0 ] || fail "fenro ended with status $status"
grep -qF 'Unable to write to file : C:\ROMAN.KDF' "$dir/dump" || fail "no message box"
grep -qx 'speaker 440:50 660:150' "$dir/dump" || fail "no alert tone"
echo "  ok: the failed Save is reported with the message box and its tone"
cmp -s "$dir/old.kdf" "$dir/root/roman.kdf" || fail "the old font changed"
echo "  ok: the old font is byte for byte as it was"
[ "$(ls -A "$dir/root")" = roman.kdf ] || fail "left in the folder: $(ls -A "$dir/root")"
echo "  ok: no temporary file is left"
echo "PASS: full_disk"
