#!/bin/bash
# Runs every shell block of README.md that follows a "<!-- readme-example -->" line, as a user
# would paste it: from a scratch folder, with T (the README's folder in the block's first line)
# set to this repository and the program replaced by the binary under test. A block passes when
# it ends with status 0 and prints no ERROR line.
# Usage: tests/readme_examples_test.sh <Talvo binary>
# Ends with 77 (skipped) when ../shared/data, which the blocks read, is not beside the repository.
set -u
talvo=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
repo=$(cd "$(dirname "$0")/.." && pwd)
[ -d "$repo/../shared/data" ] || { echo "SKIP: $repo/../shared/data not found"; exit 77; }
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
python3 - "$repo/README.md" "$tmp" <<'PY' || exit 1
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
blocks = re.findall(r"<!-- readme-example -->\n```sh\n(.*?)```", text, re.S)
if not blocks:
    sys.exit("README.md has no readme-example block")
for i, b in enumerate(blocks, 1):
    if not b.startswith("T=~/talvo;"):
        sys.exit(f"readme-example {i} does not start with T=~/talvo;")
    open(f"{sys.argv[2]}/example{i}.sh", "w").write(b)
PY
failures=0
for script in "$tmp"/example*.sh; do
  name=$(basename "$script" .sh)
  sed -i "1s|^T=~/talvo;|T='$repo';|; s|\$T/build/Talvo|'$talvo'|" "$script"
  out=$(cd "$tmp" && TMPDIR="$tmp" bash -e "$script" 2>&1)
  status=$?
  if [ $status -ne 0 ] || grep -q "^ERROR" <<<"$out"; then
    echo "FAIL: $name ended with status $status:"
    tail -20 <<<"$out"
    failures=$((failures + 1))
  else
    echo "ok: $name: $(grep -E '^  (detailed placement|check legality)|^TNS' <<<"$out" | tr -s ' ' | paste -sd';')"
  fi
done
exit $((failures > 0))
