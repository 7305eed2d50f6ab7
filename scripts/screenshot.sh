#!/usr/bin/env bash
# Makes the layout screenshot of the demo design (the README's picture): the EPFL adder on the
# OSU 0.18 um cells, floorplanned at 70 % utilisation, its pins placed and its cells packed into
# the core's rows, painted by the window under a virtual display and exported as PNG.
#   scripts/screenshot.sh [output.png]   (default doc/layout.png; run from the repository root)
set -eu
out=${1:-doc/layout.png}
bin=${BUILD_DIR:-build}/Talvo
lef=/usr/share/qflow/tech/osu018/osu018_stdcells.lef
verilog=examples/adder_osu018.v
mkdir -p "$(dirname "$out")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
flow="load_lef $lef
load_verilog $verilog
initialise_floorplan -utilisation 70 -aspectratio 1
io_place"

# First pass without window: the core the floorplan makes.
printf '%s\nsave_floorplan %s\nexit\n' "$flow" "$work/floorplan.tcl" > "$work/core.tcl"
"$bin" -no_gui -qamode -f "$work/core.tcl" </dev/null >/dev/null
# The core from the replayed initialise_floorplan line: width, height, die-to-core offsets.
read -r cw ch cx cy < <(sed -n 's/^initialise_floorplan .*-corewidth \([0-9.]*\) -coreheight \([0-9.]*\) -dietocoreoffset {\([0-9.]*\) \([0-9.]*\)}.*/\1 \2 \3 \4/p' "$work/floorplan.tcl")

# The cells row by row from the core's lower left corner (LEF sizes, instances in file order).
awk -v cw="$cw" -v ch="$ch" -v cx="$cx" -v cy="$cy" -v top="$(sed -n 's/^module \([A-Za-z0-9_]*\).*/\1/p' "$verilog" | head -1)" '
  FNR == NR {
    if ($1 == "MACRO") macro = $2
    if ($1 == "SIZE" && macro != "") { w[macro] = $2; h[macro] = $4; macro = "" }
    if ($1 == "SITE") site = 1
    if (site && $1 == "SIZE") { rowh = $4; site = 0 }
    next
  }
  ($1 in w) && $2 ~ /^_/ {
    if (x + w[$1] > cw) { x = 0; y += rowh }
    if (y + h[$1] > ch) next
    printf "set_component_location -coordinate {%g %g} -orientation N {%s/%s}\n", cx + x, cy + y, top, $2
    x += w[$1]
  }' "$lef" "$verilog" > "$work/placement.tcl"

printf '%s\nsource %s\nredraw\nexport_screenshot {%s}\nexit\n' "$flow" "$work/placement.tcl" "$out" > "$work/shot.tcl"
"$(dirname "$0")/xvfb_run.sh" "$bin" -qamode -f "$work/shot.tcl" </dev/null >/dev/null
echo "Screenshot written to $out"
