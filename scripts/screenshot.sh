#!/usr/bin/env bash
# Paints the demo's placement (examples/demo.tcl: picorv32 placed, legalised and timed by the
# program) with its worst timing path into a PNG, under a virtual display. The README's picture.
#   scripts/screenshot.sh [output.png]
# Runs from any folder: the output name is taken from the folder it is run in (default: the
# repository's doc/layout.png); the program is the repository's build/Talvo, or BUILD_DIR/Talvo
# (BUILD_DIR relative to the repository, as in the Makefile, or absolute).
set -eu
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
out=${1:-$root/doc/layout.png}
build=${BUILD_DIR:-build}
case "$build" in /*) ;; *) build=$root/$build ;; esac
bin=$build/Talvo
[ -x "$bin" ] || { echo "screenshot: no program at $bin (make program builds it)" >&2; exit 1; }
mkdir -p "$(dirname "$out")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
TALVO_DEMO_OUT="$work/out" TALVO_DEMO_SCREENSHOT="$out" \
  "$here/xvfb_run.sh" "$bin" -qamode -f "$root/examples/demo.tcl" </dev/null >"$work/log" 2>&1 ||
  { status=$?; tail -20 "$work/log" >&2; exit "$status"; }
echo "Screenshot written to $out"
