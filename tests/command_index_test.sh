#!/bin/bash
# doc/commands.md is what the command table and man/pages.txt make of it; then that the check
# notices each kind of drift, on copies.
# Usage: tests/command_index_test.sh   (from anywhere)
set -u
repo=$(cd "$(dirname "$0")/.." && pwd)
generator=$repo/scripts/make_command_index.py
python3 "$generator" --check || exit 1
tmp=$(mktemp -d) || { echo "cannot make a scratch directory" >&2; exit 1; }
trap 'rm -rf "$tmp"' EXIT
failures=0
# expect_drift <what> <message part>: the check on the copies must fail and say so.
expect_drift() {
  local out
  if out=$(python3 "$generator" --check --names "$tmp/names.inc" --pages "$tmp/pages.txt" --index "$tmp/commands.md" 2>&1); then
    echo "FAIL: $1 went unnoticed"
    failures=$((failures + 1))
  elif ! grep -qF -- "$2" <<<"$out"; then
    echo "FAIL: $1: the check did not say \"$2\":"
    echo "$out"
    failures=$((failures + 1))
  fi
}
fresh() {
  cp "$repo/src/shell/command_names.inc" "$tmp/names.inc"
  cp "$repo/man/pages.txt" "$tmp/pages.txt"
  cp "$repo/doc/commands.md" "$tmp/commands.md"
}

fresh
sed -i 's/^load_lef: .*/load_lef: read a library/' "$tmp/pages.txt"
expect_drift "an edited one-line description" "differs from the command table"

fresh
sed -i 's/"ls", "less",/"ls", "new_command", "less",/' "$tmp/names.inc"
sed -i 's/^\/\/ Shell (16)/\/\/ Shell (17)/' "$tmp/names.inc"
expect_drift "a command without an entry" "no entry in man/pages.txt for: new_command"

fresh
sed -i 's/"ls", "less",/"ls", "new_command", "less",/' "$tmp/names.inc"
expect_drift "a group whose count is stale" "group \"Shell\" declares 16 names and lists 17"

fresh
rm "$tmp/commands.md"
expect_drift "a missing index" "commands.md"

[ $failures -eq 0 ] && echo "command index: all checks passed"
exit $((failures > 0))
