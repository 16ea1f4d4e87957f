#!/usr/bin/env bash
# Peak memory of the fenro process for a long headless editing session: the same kind of key
# script as the editor benchmark (grid moves, dot flips, glyph commands, 1000 glyphs' worth),
# run through `fenro --keys`. Prints the maximum resident set size in KiB.
# Usage: bench/editor_memory.sh [path/to/fenro]   (default: build/fenro)
set -euo pipefail
fenro=${1:-build/fenro}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

repeat() { local i; for ((i = 0; i < $2; ++i)); do printf '%s' "$1"; done; }
# 67 keys.
session() {
  printf '<Tab>'
  repeat '<Right><Space><Down><Space>' 8
  repeat '<PgUp><Enter><End><Space>' 4
  printf 'RMPDIMU'
  repeat '<Home>' 5
  printf 'CAED<Tab><Right>'
}
{
  printf 'x<Esc>\n'
  one=$(session)
  for ((g = 0; g < 1000; ++g)); do printf '%s\n' "$one"; done
  printf 'QYN\n'
} >"$work/keys.txt"

if [[ -x /usr/bin/time ]]; then
  /usr/bin/time -v -o "$work/time.txt" "$fenro" --root "$work" --keys "$work/keys.txt" >/dev/null
  kib=$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$work/time.txt")
else
  kib=$(python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], check=True, stdout=subprocess.DEVNULL)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' \
    "$fenro" --root "$work" --keys "$work/keys.txt")
fi
# Keys: 2 to enter the editor, 67 per glyph, 3 to quit.
echo "fenro peak resident set size for $((2 + 67 * 1000 + 3)) keys: ${kib} KiB"
