#!/bin/bash
# Runs every shell block of README.md that follows a "<!-- readme-example -->" line, as a user
# would paste it: from a scratch folder, with T (the user's clone, exported once) set to this
# repository, and the README's build folder ($T/build/: the program and the data it unpacks)
# replaced by the build under test. A block passes when it ends with status 0 and prints no ERROR
# line. Each block reads only what a clone holds (no path above $T) and, with T unset, stops at
# once with a line that says to set it.
# Usage: tests/readme_examples_test.sh <Talvo binary>
set -u
talvo=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
build=$(dirname "$talvo")
repo=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
guard=': "${T:?export T=<the folder of your clone> first}"; '
python3 - "$repo/README.md" "$tmp" "$guard" <<'PY' || exit 1
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
guard = sys.argv[3]
blocks = re.findall(r"<!-- readme-example -->\n```sh\n(.*?)```", text, re.S)
if not blocks:
    sys.exit("README.md has no readme-example block")
for i, b in enumerate(blocks, 1):
    if not b.startswith(guard):
        sys.exit(f"readme-example {i} does not start with {guard}")
    outside = re.findall(r"\$T/\.\.[^\s]*|~/[^\s]*", b)
    if outside:
        sys.exit(f"readme-example {i} reads outside the clone: {' '.join(outside)}")
    open(f"{sys.argv[2]}/example{i}.sh", "w").write(b)
PY
failures=0
unset_out=$(cd "$tmp" && env -u T bash -e "$tmp/example1.sh" 2>&1)
if [ $? -eq 0 ] || ! grep -q "T: export T=<the folder of your clone> first" <<<"$unset_out"; then
  echo "FAIL: example1 with T unset does not stop with its message:"
  tail -5 <<<"$unset_out"
  failures=$((failures + 1))
fi
for script in "$tmp"/example*.sh; do
  name=$(basename "$script" .sh)
  sed -i 's|\$T/build/|${build_under_test}/|g' "$script"
  out=$(cd "$tmp" && T=$repo build_under_test=$build TMPDIR="$tmp" bash -e "$script" 2>&1)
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
