#!/usr/bin/env bash
# Timing-driven against plain flat global placement on TAU 2015 aes_core (Nangate 45 LEFs, the
# Late library and the contest's constraints, core at 70 % utilisation): per command the final
# TNS and WNS (report_timing after the run), the HPWL, the solves and the timing analyses the run
# made, the wall time and peak memory, and the ratios of each timing-driven run (the timed loop,
# and global_place's own timing passes) to the plain one. A second block repeats the comparison
# with the minimum timing weight raised to 1 (set_global_place_tdplacetimingweights {1 10}, the
# maximum left at its default): the default map loosens every net whose driver has more than the
# mean slack down to 0.4, which costs both timed runs more than 5 % of HPWL; with no net loosened
# both stay within 5 % and keep their TNS and WNS gain over the plain run.
# Usage: bench/compare_timing_driven_place.sh      SOLVER=1..4 (default 2), SETTINGS=<Tcl lines run
#        before each command> (e.g. 'set_global_place_useallcliqueedges 1'), TUNED=<the second
#        block's extra lines> (empty: no second block)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/shared_data.sh"
talvo=$(talvo_binary) || exit 1
solver=${SOLVER:-2}
settings=${SETTINGS:-}
narrowed='set_global_place_tdplacetimingweights {1 10}'
tuned=${TUNED-$narrowed}
design=$(dirname "$(shared_data_file tau2015/aes_core/aes_core.v)")
nangate=$(nangate45_lefs)
work=$(mktemp -d /tmp/talvo_bench_tdgp.XXXXXX)
trap 'rm -rf "$work"' EXIT
# One block: the three commands under the Tcl lines $1, then the ratios of the timed runs.
compare() {
  local lines=$1 command dir wall rss solves analyses timed
  local -A tns wns hpwl
  echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); solver $solver${lines:+; $lines}"
  printf '%-30s %12s %10s %12s %7s %9s %8s %6s\n' command TNS WNS HPWL solves analyses wall_s MB
  for command in "${runs[@]}"; do
    dir=$work/${command// /}
    rm -rf "$dir"
    mkdir -p "$dir"
    cat > "$dir/run.tcl" <<EOT
set_tempoutputdirectory {$dir/}
load_lef $nangate
load_lib {{$design/aes_core_Late.lib}}
load_verilog $design/aes_core.v
source $design/aes_core.constraints.tcl
initialise_floorplan -utilisation 70 -aspectratio 1
io_place
$lines
$command -solver $solver -gradient 3
report_timing -corner 0 -longest -backannotate
puts "TNS [get_TNS -longest]"
report_placement_HPWL
EOT
    /usr/bin/time -f "%e %M" -o "$dir/time" "$talvo" -no_gui -qamode -f "$dir/run.tcl" > "$dir/log" 2>&1
    read -r wall rss < "$dir/time"
    tns[$command]=$(sed -n 's/^TNS //p' "$dir/log" | tail -1)
    wns[$command]=$(sed -n 's/^Slack:[^-0-9]*\([-0-9.]*\).*/\1/p' "$dir/log" | tail -1)
    hpwl[$command]=$(sed -n 's/.*Current Placement THPWL = \([0-9.]*\).*/\1/p' "$dir/log" | tail -1)
    solves=$(grep -c '^OPT-INFO: Iteration #[0-9]*\.$' "$dir/log" || true)
    # Every analysis prints its worst path; the last one is the report after the run.
    analyses=$(($(grep -c '^Slack:' "$dir/log" || true) - 1))
    printf '%-30s %12.3f %10.4f %12.1f %7d %9d %8.1f %6d\n' "$command" "${tns[$command]}" "${wns[$command]}" \
      "${hpwl[$command]}" "$solves" "$analyses" "$wall" "$((rss / 1024))"
  done
  for timed in global_timing_driven_place "global_place -timing_driven"; do
    awk -v n="$timed" -v a="${tns[global_place]}" -v b="${tns[$timed]}" -v c="${wns[global_place]}" \
      -v d="${wns[$timed]}" -v e="${hpwl[global_place]}" -v f="${hpwl[$timed]}" \
      'BEGIN { printf "%s / plain: TNS %.4f, WNS %.4f, HPWL %.4f\n", n, b / a, d / c, f / e }'
  done
}
runs=(global_place global_timing_driven_place "global_place -timing_driven")
compare "$settings"
if [ -n "$tuned" ]; then
  echo
  compare "$settings${settings:+
}$tuned"
fi
