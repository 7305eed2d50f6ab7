#!/usr/bin/env bash
# scripts/screenshot.sh run from a folder outside the repository: it finds the demo and the
# program from its own path, and the picture's name stays relative to the folder it is run in.
# A stand-in program checks what it is given and writes the picture, so no demo runs.
#   tests/screenshot_script_test.sh
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/elsewhere"
cat >"$work/bin/Talvo" <<'FAKE'
#!/usr/bin/env bash
[ "$1 $2" = "-qamode -f" ] && [ -f "$3" ] || { echo "not the demo: $*"; exit 13; }
[ -n "${DISPLAY:-}" ] || { echo "no display"; exit 13; }
printf 'picture of %s\n' "$3" >"$TALVO_DEMO_SCREENSHOT"
FAKE
chmod +x "$work/bin/Talvo"
cd "$work/elsewhere" || exit 1
BUILD_DIR=$work/bin "$root/scripts/screenshot.sh" pictures/shot.png >"$work/out.txt" 2>&1
status=$?
[ "$status" -eq 77 ] && { cat "$work/out.txt"; exit 77; }
[ "$status" -eq 0 ] || { cat "$work/out.txt"; echo "FAIL: status $status"; exit 1; }
[ "$(cat pictures/shot.png 2>/dev/null)" = "picture of $root/examples/demo.tcl" ] ||
  { cat "$work/out.txt"; echo "FAIL: no picture in the folder it was run in"; exit 1; }
grep -qx "Screenshot written to pictures/shot.png" "$work/out.txt" || { cat "$work/out.txt"; echo "FAIL: no closing line"; exit 1; }
# A build folder named relative to the repository, as the Makefile's BUILD_DIR is.
BUILD_DIR=no_such_build "$root/scripts/screenshot.sh" >"$work/out.txt" 2>&1
grep -qF "no program at $root/no_such_build/Talvo" "$work/out.txt" || { cat "$work/out.txt"; echo "FAIL: BUILD_DIR not taken from the repository"; exit 1; }
echo "screenshot.sh runs from $work/elsewhere"
