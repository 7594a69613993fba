#!/bin/sh
# System calls per slot key: two runs of talmerk-replay with all ten slot
# files present, one with 50 more PgDn keys than the other; the difference
# over 50 is what one key costs. Usage: slot_key_system_calls.sh REPLAY LIMIT
set -eu
replay=$1
limit=$2
game=$(mktemp -d)
trap 'rm -rf "$game"' EXIT
cd "$game"
for slot in 1 2 3 4 5 6 7 8 9 10; do
  mkdir "GAME_$slot"
  head -c 14000 /dev/zero | tr '\0' '\1' >"GAME_$slot/TALMERK.DAT"
done
keys() { i=0; while [ $i -lt "$1" ]; do printf 'PGDN '; i=$((i + 1)); done; }
calls() {
  strace -f -c -o "$game/count" "$replay" --keys "$(keys "$1")" >/dev/null
  awk '$NF == "total" { print $4 }' "$game/count"
}
few=$(calls 50)
many=$(calls 100)
# A replay that did not run counts nothing, which would pass.
[ "${few:-0}" -gt 0 ] || { echo "no system calls counted: the replay did not run"; exit 1; }
per_key=$(( (many - few) / 50 ))
echo "system calls per slot key: $per_key (limit $limit)"
[ "$per_key" -le "$limit" ]
