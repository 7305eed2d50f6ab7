#!/usr/bin/env bash
# Paints the demo's placement (examples/demo.tcl: picorv32 placed, legalised and timed by the
# program) with its worst timing path into a PNG, under a virtual display. The README's picture.
#   scripts/screenshot.sh [output.png]   (default doc/layout.png; run from the repository root)
set -eu
out=${1:-doc/layout.png}
bin=${BUILD_DIR:-build}/Talvo
mkdir -p "$(dirname "$out")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
TALVO_DEMO_OUT="$work" TALVO_DEMO_SCREENSHOT="$out" \
  "$(dirname "$0")/xvfb_run.sh" "$bin" -qamode -f examples/demo.tcl </dev/null >"$work.log" 2>&1 ||
  { status=$?; tail -20 "$work.log" >&2; rm -f "$work.log"; exit "$status"; }
rm -f "$work.log"
echo "Screenshot written to $out"
