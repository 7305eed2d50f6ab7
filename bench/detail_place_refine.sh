#!/usr/bin/env bash
# The refinement of a legal placement (detail_place_refine: swaps of cells of one width, reorders
# of three neighbours, moves into gaps, shifts) on the EPFL designs at graywolf's cores, from a
# GP + LG placement made as bench/detail_place_identity.sh makes it (kept in the work directory).
# Each build given loads that placement and refines it RUNS times (3), and prints the CPU seconds
# (user and system, of the process, around the command alone) of each run and their median, with
# the passes and the moves of its report. With two builds the DEFs they write must be the same
# but for the date line.
#   bench/detail_place_refine.sh TALVO [OTHER_TALVO] [designs...]   (default: multiplier sqrt)
#   RUNS=<n> refinements per build; WORKDIR=<dir> keeps the starts (and the DEFs written) there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/shared_data.sh"
[ $# -ge 1 ] || { echo "usage: $0 TALVO [OTHER_TALVO] [designs...]" >&2; exit 2; }
builds=("$1")
shift
if [ $# -ge 1 ] && [ -x "$1" ] && [ ! -d "$1" ]; then
  builds+=("$1")
  shift
fi
for b in "${builds[@]}"; do [ -x "$b" ] || { echo "ERROR: $b is not an executable" >&2; exit 2; }; done
designs=("$@")
[ ${#designs[@]} -gt 0 ] || designs=(multiplier sqrt)
lef=/usr/share/qflow/tech/osu018/osu018_stdcells.lef
runs=${RUNS:-3}
work=${WORKDIR:-$(mktemp -d /tmp/talvo_dp_refine.XXXXXX)}
mkdir -p "$work"
status=0
for d in "${designs[@]}"; do
  graywolf_core_start "${builds[0]}" "$d"
  k=0
  for bin in "${builds[@]}"; do
    k=$((k + 1))
    cat > "$work/${d}_$k.tcl" <<TCL
# The process's user and system time in seconds.
proc cputime {} {
  set fh [open /proc/[pid]/stat]
  set stat [read \$fh]
  close \$fh
  set rest [string range \$stat [expr {[string last ")" \$stat] + 2}] end]
  return [expr {([lindex \$rest 11] + [lindex \$rest 12]) / 100.0}]
}
load_lef {$lef}
set times {}
for {set i 0} {\$i < $runs} {incr i} {
  clear_design_data
  load_verilog {$netlist}
  load_def {$work/${d}_lg.def} -fillrows
  set c0 [cputime]
  detail_place_refine
  lappend times [format %.2f [expr {[cputime] - \$c0}]]
}
save_def -nets {$work/${d}_$k.def}
puts "refine cpu: \$times median [lindex [lsort -real \$times] [expr {[llength \$times] / 2}]]"
TCL
    "$bin" -no_gui -qamode -f "$work/${d}_$k.tcl" > "$work/${d}_$k.log" 2>&1 || { tail -5 "$work/${d}_$k.log"; exit 1; }
    moves=$(grep -m1 '^REPORT: Refinement Passes' "$work/${d}_$k.log" | sed 's/^REPORT: Refinement //')
    echo "$d $bin: $(sed -n 's/^refine cpu: //p' "$work/${d}_$k.log") s; $moves"
  done
  if [ ${#builds[@]} -eq 2 ]; then
    same_placement "$d" "$work/${d}_1.def" "$work/${d}_2.def" || status=1
  fi
done
exit $status
