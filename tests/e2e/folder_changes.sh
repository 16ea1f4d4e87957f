#!/usr/bin/env bash
# End to end: a font is loaded under its alias, another process deletes a file whose name sorts
# before it, and Save under the offered name writes the loaded file, not the one that now sorts
# where it did; the file that went keeps its alias, so no other file is written.
#   FENRO=path/to/fenro tests/e2e/folder_changes.sh
source "$(dirname "$0")/lib.sh"

echo "== folder_changes"
root="$E2E_DIR/root"
mkdir -p "$root"
for name in a b c; do
  awk -v seed="${name}" 'BEGIN { s = index("abc", seed); for (i = 0; i < 12288; i++) printf "%c", (i * 7 + s) % 251 + 1 }' \
    LC_ALL=C >"$root/longfontname_$name.kdf"
done
font_b=$(cksum <"$root/longfontname_b.kdf")
font_c=$(cksum <"$root/longfontname_c.kdf")
inode() { stat -c %i "$1"; }
inode_b=$(inode "$root/longfontname_b.kdf")
inode_c=$(inode "$root/longfontname_c.kdf")

start_shell
run_fenro --root "$root"
check "title screen" wait_for_text "Press Any Key to Continue"
send_script '<Enter>LONGFO~2.KDF<Enter>'
check "longfontname_b.kdf loaded as LONGFO~2.KDF" wait_for_text "Copy  Erase  Pivot"

rm "$root/longfontname_a.kdf"
send_script 's'
check "Save offers the name the font was loaded under" \
  wait_for_text "Enter Name of font ?   LONGFO~2.KDF"
send_script '<Enter>'
saved_b() { test "$(inode "$root/longfontname_b.kdf")" != "$inode_b"; }
wait_saved() {
  local i
  for ((i = 0; i < 200; i++)); do
    if saved_b; then return 0; fi
    sleep 0.05
  done
  return 1
}
check "the save replaced longfontname_b.kdf" wait_saved
check "the saved font is the loaded one" test "$(cksum <"$root/longfontname_b.kdf")" = "$font_b"
check "longfontname_c.kdf untouched" \
  test "$(inode "$root/longfontname_c.kdf")" = "$inode_c" -a "$(cksum <"$root/longfontname_c.kdf")" = "$font_c"

# Quit with a save under the offered name once more.
send_script 'qyy<Enter>'
expect_restored_terminal 0
check "longfontname_c.kdf still untouched" test "$(inode "$root/longfontname_c.kdf")" = "$inode_c"
check "no file but the two fonts" \
  test "$(ls -A "$root" | tr '\n' ' ')" = "longfontname_b.kdf longfontname_c.kdf "
echo "PASS: folder_changes"
