#!/usr/bin/env bash
# An EPFL design placed by global_place_openMP_MT with the CG solver (incomplete-Cholesky CG) at
# several thread counts: wall and CPU time per run, the last exit line, and whether the DEFs of
# all thread counts are byte-identical (they must be).
# Usage: bench/big_openmp_place.sh [threads...]      (default: 1 8)
#   DESIGN=big (default; 217,717 cells on a 3000 x 3000 um core) or mem_ctrl (27,228 cells on
#   graywolf's 1042.4 x 780 core: the smallest EPFL design that the solver teams split)
#   PRECONDITIONER=<type> runs set_global_place_cgsolverpreconditionertype <type> first (1: Jacobi,
#   whose setup is parallel, unlike the serial incomplete-Cholesky factorisation of the default).
#   SOLVERTYPE=<type> runs set_global_place_cgsolvertype <type> first (3: Chronopoulos-Gear, one
#   wait of the team per iteration for its sums where the plain method needs two).
#   CGEXIT=<bound> and CGITERATIONS=<n> run set_global_place_cgerrorexitcondition <bound> and
#   set_global_place_cgmaxiterations <n> first (the recommended flow's 0.01 and 50 with Jacobi:
#   a solve stops at that residual norm or after n iterations, instead of 1e-5 and 4000).
#   PERF=1 records a perf profile of each run (perf.data in the run's folder).
#   OMP_WAIT_POLICY=passive (read by the OpenMP runtime at start-up) makes idle OpenMP threads
#   sleep at once instead of spinning: on a busy machine the spinners take cores from the threads
#   still working. The header line says when it is set.
#   WORK=<dir> keeps the runs there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/shared_data.sh"
talvo=$(talvo_binary) || exit 1
lef=$(osu018_lef) || exit 1
design=${DESIGN:-big}
case $design in
  big) core="3000 3000" ;;
  mem_ctrl) core="1042.4 780" ;;
  *) echo "ERROR: no core for $design" >&2; exit 1 ;;
esac
read -r width height <<<"$core"
verilog=$(shared_data_file "epfl/${design}_osu018.v")
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1 8)
work=${WORK:-$(mktemp -d /tmp/talvo_bench_big.XXXXXX)}
mkdir -p "$work"
echo "$design, runs in $work${OMP_WAIT_POLICY:+, OMP_WAIT_POLICY=$OMP_WAIT_POLICY}${CGEXIT:+, cg exit $CGEXIT}${CGITERATIONS:+, cg iterations $CGITERATIONS}"
# The command's own wall and CPU time (user + system ticks of /proc/self/stat) beside the whole
# run's: loading the design is serial and not part of the placement.
tick=$(getconf CLK_TCK)
printf '%-8s %8s %8s %8s %8s %6s  %s\n' threads wall_s cpu_s cmd_wall cmd_cpu load exit
reference=
for t in "${counts[@]}"; do
  dir=$work/t$t
  mkdir -p "$dir"
  cat > "$dir/run.tcl" <<TCL
set_tempoutputdirectory {$dir/}
set_maxthreads $t
load_lef {$lef}
load_verilog {$verilog}
initialise_floorplan -corewidth $width -coreheight $height
io_place
${PRECONDITIONER:+set_global_place_cgsolverpreconditionertype $PRECONDITIONER}
${SOLVERTYPE:+set_global_place_cgsolvertype $SOLVERTYPE}
${CGEXIT:+set_global_place_cgerrorexitcondition $CGEXIT}
${CGITERATIONS:+set_global_place_cgmaxiterations $CGITERATIONS}
proc cputicks {} { set f [open /proc/self/stat]; set s [read \$f]; close \$f
  set s [string range \$s [expr {[string last ")" \$s] + 2}] end]; expr {[lindex \$s 11] + [lindex \$s 12]} }
set c0 [cputicks]; set t0 [clock milliseconds]
global_place_openMP_MT -solver 4 -gradient 3
puts "COMMAND [expr {([clock milliseconds] - \$t0) / 1000.0}] [expr {([cputicks] - \$c0) / double($tick)}]"
save_def -nets {$dir/placed.def}
exit
TCL
  load=$(cut -d' ' -f1 /proc/loadavg)
  run=("$talvo" -no_gui -qamode -f "$dir/run.tcl")
  [ -z "${PERF:-}" ] || run=(perf record -g -o "$dir/perf.data" -- "${run[@]}")
  /usr/bin/time -f "%e %U %S" -o "$dir/time" "${run[@]}" < /dev/null > "$dir/log" 2>&1
  read -r wall user sys < "$dir/time"
  last=$(grep -o 'metric = [0-9.]*\. Exiting' "$dir/log" | tail -1 || true)
  read -r cmd_wall cmd_cpu < <(sed -n 's/^COMMAND \([0-9.]*\) \([0-9.]*\)$/\1 \2/p' "$dir/log"; echo)
  printf '%-8s %8.1f %8.1f %8.1f %8.1f %6s  %s\n' "$t" "$wall" "$(echo "$user + $sys" | bc)" "${cmd_wall:-0}" \
    "${cmd_cpu:-0}" "$load" "${last:-no exit line}"
  grep -v '^# Generated on' "$dir/placed.def" > "$dir/placed.cmp"
  if [ -z "$reference" ]; then reference=$dir/placed.cmp
  elif cmp -s "$reference" "$dir/placed.cmp"; then echo "         DEF identical to the first run"
  else echo "         DEF DIFFERS from the first run"; fi
done
