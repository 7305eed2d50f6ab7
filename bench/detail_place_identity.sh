#!/usr/bin/env bash
# Checks that a change to detailed placement keeps its results: two builds of the program run
# the same wirelength detailed placement (20 x 20 density bins, greedy moves, every pass of
# detail_place -optmode 0) from the same GP + LG placement of each design, and the DEFs they write
# must be the same but for the date line. The GP + LG start is made once by the first build, as
# bench/compare_graywolf_place.sh makes it, and kept in the work directory.
#   bench/detail_place_identity.sh OLD_TALVO NEW_TALVO [designs...]   (default: multiplier mem_ctrl)
# The random starts are checked with the benchmark: run both builds of bench_detail_place with
# TALVO_DP_DEF_OUT=<directory> and compare the <design>_random.def files the same way.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/shared_data.sh"
[ $# -ge 2 ] || { echo "usage: $0 OLD_TALVO NEW_TALVO [designs...]" >&2; exit 2; }
old=$1 new=$2
shift 2
for b in "$old" "$new"; do [ -x "$b" ] || { echo "ERROR: $b is not an executable" >&2; exit 2; }; done
designs=("$@")
[ ${#designs[@]} -gt 0 ] || designs=(multiplier mem_ctrl)
lef=/usr/share/qflow/tech/osu018/osu018_stdcells.lef
work=${WORKDIR:-$(mktemp -d /tmp/talvo_dp_identity.XXXXXX)}
mkdir -p "$work"
status=0
for d in "${designs[@]}"; do
  graywolf_core_start "$old" "$d"
  for k in old new; do
    bin=$old
    [ $k = new ] && bin=$new
    cat > "$work/${d}_$k.tcl" <<TCL
load_lef {$lef}
load_verilog {$netlist}
load_def {$work/${d}_lg.def} -fillrows
set_detail_place_density_bins_constraints -horizontal 20 -vertical 20 -target 1.0
set_detail_place_dpacceptbadmoves 0
detail_place -optmode 0
save_def -nets {$work/${d}_$k.def}
TCL
    "$bin" -no_gui -qamode -f "$work/${d}_$k.tcl" > "$work/${d}_$k.log" 2>&1 || { tail -5 "$work/${d}_$k.log"; exit 1; }
  done
  same_placement "$d" "$work/${d}_old.def" "$work/${d}_new.def" || status=1
done
exit $status
