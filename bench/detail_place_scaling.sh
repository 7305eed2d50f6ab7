#!/usr/bin/env bash
# How detailed placement's passes grow with the design: the legal placement of big at 70 %
# utilisation (examples/place_flow.tcl, made once and kept in the work directory) replicated
# into designs of 1, 2, 5, ... copies (bench/replicate_def.py: copies side by side, every name
# prefixed), each loaded from its DEF and detail-placed with the recommended flow's settings.
# Prints per design the cells, the passes, the CPU seconds of each pass (the driver's
# "OPT-INFO: DP Iteration" lines) and the command's wall, and the growth exponent of the
# first pass's CPU time and of the mean pass's from the first design to each larger one, and
# from the design before it (log(t2 / t1) / log(n2 / n1)). On a shared machine the designs' runs meet different loads:
# compare two builds side by side, run after run, and read the CPU times, not the walls.
#   bench/detail_place_scaling.sh TALVO [copies...]     (default: 1 5)
# WORKDIR=<dir> keeps the placements (default: a new folder under /tmp). DPBINS=<n> uses n x n
# density bins for every design instead of the flow's rule; DPPASSES=<n> stops after n passes;
# THREADS=<n> runs detailed placement on n threads (default: the program's own count).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/shared_data.sh"
[ $# -ge 1 ] || { echo "usage: $0 TALVO [copies...]" >&2; exit 2; }
talvo=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
[ -x "$talvo" ] || { echo "ERROR: $1 is not an executable" >&2; exit 2; }
shift
copies=("$@")
[ ${#copies[@]} -gt 0 ] || copies=(1 5)
lef=/usr/share/qflow/tech/osu018/osu018_stdcells.lef
work=${WORKDIR:-$(mktemp -d /tmp/talvo_dp_scaling.XXXXXX)}
mkdir -p "$work"
legal=$work/big.legal.def
if [ ! -s "$legal" ]; then
  netlist=$(shared_data_file epfl/big_osu018.v)
  cat > "$work/flow.tcl" <<TCL
set lef {$lef}
set verilog {$netlist}
set corewidth ""
set def_out {$work/big.def}
set step_defs 1
source {$root/examples/place_flow.tcl}
TCL
  (cd "$work" && "$talvo" -no_gui -qamode -f flow.tcl > flow.log 2>&1) || { tail -5 "$work/flow.log"; exit 1; }
fi
echo "start: $legal"
printf "%9s %7s %7s %8s %9s  %s\n" cells passes pass1_s mean_s wall_s "pass CPU seconds"
first_cells="" first_pass="" first_mean="" last_cells="" last_pass="" last_mean=""
for k in "${copies[@]}"; do
  def=$work/big_x$k.def
  if [ "$k" = 1 ]; then
    def=$legal
  elif [ ! -s "$def" ]; then
    python3 "$root/bench/replicate_def.py" "$legal" "$def" "$k"
  fi
  cat > "$work/dp_x$k.tcl" <<TCL
load_lef {$lef}
load_def {$def} -fillrows
log_output_to_file {$work/start_x$k.log}
report_area
report_placement_HPWL
close_log_output_file
set fh [open {$work/start_x$k.log}]
set text [read \$fh]
close \$fh
puts \$text
regexp {Total Cells = ([0-9]+)} \$text -> cells
regexp {THPWL = ([0-9.]+)} \$text -> hpwl
# The recommended flow's detailed placement step (examples/place_flow.tcl).
set bins [expr {round(sqrt(\$cells / 75.0))}]
if {\$bins < 20} { set bins 20 }
if {"${DPBINS:-}" ne ""} { set bins ${DPBINS:-20} }
set_detail_place_density_bins_constraints -horizontal \$bins -vertical \$bins -target 1.0
set_detail_place_dplocationsextractionstep 1
if {"${THREADS:-}" ne ""} { set_maxthreads ${THREADS:-1} }
set_detail_place_dpacceptbadmoves 0
if {"${DPPASSES:-}" ne ""} { set_detail_place_dpmaxiterations ${DPPASSES:-1} }
set_detail_place_dpcostimprovementterminalcondition [expr {5e-4 * \$hpwl > 100.0 ? 5e-4 * \$hpwl : 100.0}]
set_detail_place_dpmaxiterationsunderthreshold 1
if {[llength [info commands set_detail_place_dptoplevelpins]]} { set_detail_place_dptoplevelpins 0 }
set t0 [clock milliseconds]
detail_place -optmode 0
puts "DP wall [expr {([clock milliseconds] - \$t0) / 1000.0}] s, bins \$bins"
if {![check_placement_is_legal]} { error "not legal" }
TCL
  (cd "$work" && "$talvo" -no_gui -qamode -f "dp_x$k.tcl" > "dp_x$k.log" 2>&1) || { tail -5 "$work/dp_x$k.log"; exit 1; }
  log=$work/dp_x$k.log
  cells=$(sed -n 's/.*Total Cells = \([0-9]*\).*/\1/p' "$log" | head -1)
  passes=$(sed -n 's/.*DP Iteration [0-9]*: .*cpu_time: \([0-9.]*\) sec.*/\1/p' "$log" | tr '\n' ' ')
  wall=$(sed -n 's/^DP wall \([0-9.]*\) s.*/\1/p' "$log")
  read -r n p1 mean < <(echo "$passes" | awk '{s = 0; for (i = 1; i <= NF; ++i) s += $i; printf "%d %s %.3f\n", NF, $1, s / NF}')
  printf "%9s %7s %7s %8s %9s  %s\n" "$cells" "$n" "$p1" "$mean" "$wall" "$passes"
  exponents() {
    awk -v n1="$1" -v n2="$cells" -v a1="$2" -v a2="$p1" -v m1="$3" -v m2="$mean" \
      'BEGIN { printf "  growth exponent from %d cells: first pass %.3f, mean pass %.3f\n", n1, log(a2 / a1) / log(n2 / n1), log(m2 / m1) / log(n2 / n1) }'
  }
  if [ -z "$first_cells" ]; then
    first_cells=$cells first_pass=$p1 first_mean=$mean
  else
    exponents "$first_cells" "$first_pass" "$first_mean"
    # From the design before too: past the size whose tables outgrow the cache, the growth
    # shows without the step that reading them from memory adds.
    [ "$last_cells" = "$first_cells" ] || exponents "$last_cells" "$last_pass" "$last_mean"
  fi
  last_cells=$cells last_pass=$p1 last_mean=$mean
done
