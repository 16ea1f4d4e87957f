#!/usr/bin/env bash
# End to end: load a font from a subdirectory, edit dots and run every glyph command, save, resize
# the terminal to 60 x 20 and back in the middle of editing, quit with a save. The screens and the
# saved file must be those of a headless run of the same keys, byte for byte.
#   FENRO=path/to/fenro tests/e2e/edit_save.sh
source "$(dirname "$0")/lib.sh"

# A font whose every byte differs from its neighbours, in a subdirectory with a lower-case name.
make_root() {
  mkdir -p "$1/fonts"
  awk 'BEGIN { for (i = 0; i < 12288; i++) printf "%c", (i * 7 + 3) % 251 + 1 }' \
    LC_ALL=C >"$1/fonts/roman.kdf"
}

# Load fonts\roman.kdf, go to the grid, set and clear dots with every move key.
keys_load='<Enter>fonts\roman.kdf<Enter><Tab><Space><Right><Enter><PgDn><Space><Down><Down><Right><Space><Home><Space><Dump>'
# Every glyph command: Pivot, Reverse, Mirror, Del and Ins (at two places), Copy, Erase and Undo,
# and stores by Tab and by Right in the table; then Save under the offered name, and Get the saved
# file back through the picker: into FONTS\, over "..\" and ".\" to ROMAN.KDF.
keys_edit='pR<End>dD<PgUp>iIm<Tab><Right>cA<Tab><Space><Tab><Right>E<Tab><Left>u<Tab><Space><Up><Space>s<Enter><Dump>g<Enter><Right><Right><Enter><Dump>'
# More edits, then Quit, Yes to leave, Yes to save, the offered name.
keys_quit='<Tab><Right><Space><Left>qyy<Enter>'

echo "== edit_save"
make_root "$E2E_DIR/headless"
make_root "$E2E_DIR/terminal"
original=$(cksum <"$E2E_DIR/headless/fonts/roman.kdf")
headless_screens "$keys_load$keys_edit$keys_quit" "$E2E_DIR/headless" "$E2E_DIR/expected"
check "the headless run wrote a changed font" \
  test "$(cksum <"$E2E_DIR/headless/fonts/roman.kdf")" != "$original"

start_shell
run_fenro --root "$E2E_DIR/terminal"
check "title screen" wait_for_text "Press Any Key to Continue"
send_script "$keys_load"
check "the loaded font in the editor, as headless" wait_for_screen "$E2E_DIR/expected.1"

t resize-window -t e2e -x 60 -y 20
check "60 x 20: the notice shows" wait_for_text "FENRO needs a window of at least 80 x 24"
t resize-window -t e2e -x 80 -y 25
check "80 x 25 again: the screen comes back whole" wait_for_screen "$E2E_DIR/expected.1"

send_script "${keys_edit%%g<Enter>*}"
check "after every glyph command and Save, as headless" wait_for_screen "$E2E_DIR/expected.2"
send_script "g${keys_edit#*<Dump>g}"
check "the saved font read back through the picker, as headless" wait_for_screen "$E2E_DIR/expected.3"
send_script "$keys_quit"
expect_restored_terminal 0
check "the saved font is byte for byte the headless one" \
  cmp "$E2E_DIR/headless/fonts/roman.kdf" "$E2E_DIR/terminal/fonts/roman.kdf"
check "no file but the font in its folder" test "$(ls -A "$E2E_DIR/terminal/fonts")" = roman.kdf
echo "PASS: edit_save"
