#!/usr/bin/env bash
# What the recommended flow's detailed placement does to the wires between cells: the flow
# (examples/place_flow.tcl) on each design, and the cell-pin half-perimeter wirelength of its
# legal and its final DEF as the independent checker counts it (tests/tools/check_legal_placement.py:
# cell pins at their LEF pin centres, top-level pins left out), with the walls of global and
# detailed placement. A design is an EPFL name (big for big_osu018) or picorv32; name@U places it
# in a square core at U % utilisation, a bare EPFL name on graywolf's core (adder, multiplier,
# sqrt, mem_ctrl).
#   bench/detail_place_cellpins.sh [design[@utilisation]...]   (default: every EPFL design and
#     picorv32 at 70 %, and the four on graywolf's cores)
#   THREADS (8); KEEP=<dir> keeps the DEFs and logs; TALVO_BINARY as for the other benches.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/shared_data.sh"
talvo=$(talvo_binary) || exit 1
lef=$(osu018_lef) || exit 1
designs=("$@")
[ ${#designs[@]} -gt 0 ] || designs=(adder multiplier sqrt mem_ctrl adder@70 arbiter@70 i2c@70 voter@70 \
  multiplier@70 sqrt@70 mem_ctrl@70 picorv32@70 big@70)
bench_workdir talvo_dp_cellpins
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); threads ${THREADS:-8}"
printf '%-14s %12s %12s %8s %8s %8s %6s\n' design legal_um detailed_um det/leg gp_s dp_s dp/gp
status=0
for spec in "${designs[@]}"; do
  d=${spec%@*}
  util=; [ "$spec" = "$d" ] || util=${spec#*@}
  if [ "$d" = picorv32 ]; then
    verilog=$(shared_data_file picorv32/picorv32_osu018.v)
  else
    verilog=$(shared_data_file "epfl/${d}_osu018.v")
  fi
  w= h=
  if [ -z "$util" ]; then
    [ -n "${graywolf_published[$d]:-}" ] || { echo "ERROR: no graywolf core known for $d; give $d@<utilisation>" >&2; exit 1; }
    read -r w h _ _ <<<"${graywolf_published[$d]}"
  fi
  dir=$work/${spec//@/_}
  mkdir -p "$dir"
  cat > "$dir/run.tcl" <<TCL
set lef {$lef}
set verilog {$verilog}
set corewidth {$w}
set coreheight {$h}
${util:+set utilisation $util}
set def_out {$dir/placed.def}
set step_defs 1
set threads ${THREADS:-8}
set pin_layers {metal1 metal2}
set_tempoutputdirectory {$dir/}
source {$root/examples/place_flow.tcl}
puts "walls: \$place_flow(wall,global placement) \$place_flow(wall,detailed placement)"
TCL
  "$talvo" -no_gui -qamode -f "$dir/run.tcl" > "$dir/log" 2>&1 || {
    echo "ERROR: $spec did not finish: $(grep -m1 '^ERROR\|FAILED' "$dir/log" || tail -1 "$dir/log")" >&2
    status=1
    continue
  }
  hpwl() { python3 "$root/tests/tools/check_legal_placement.py" --lef "$lef" "$1" | sed -n 's/^hpwl: //p'; }
  legal=$(hpwl "$dir/placed.legal.def")
  detailed=$(hpwl "$dir/placed.def")
  read -r gp dp <<<"$(sed -n 's/^walls: //p' "$dir/log")"
  awk -v d="$spec" -v l="$legal" -v x="$detailed" -v g="$gp" -v p="$dp" 'BEGIN {
    printf "%-14s %12.0f %12.0f %8.4f %8.1f %8.1f %6.3f%s\n", d, l, x, x / l, g, p, p / g, (x > l) ? "  LONGER" : "" }'
  awk -v l="$legal" -v x="$detailed" 'BEGIN { exit !(x > l) }' && status=1
done
exit $status
