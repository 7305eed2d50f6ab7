#!/usr/bin/env bash
# Flat global placement of the EPFL designs against graywolf's published figures (placed legal
# by graywolf on an 8-core VM; graywolf is not run here). Per design, at graywolf's core: the
# comparison flow (bench/place_flow.sh: OSU 0.18 LEF, initialise_floorplan -corewidth W -coreheight H
# -exactcore, io_place, minimise_WL_B2B, io_place, global_place -solver S -gradient 3, save_def -nets),
# then the cell-pin HPWL and the overflow on the run's final bins (bench/cellpin_hpwl.py), the wall
# time and peak memory of the whole run, their ratios to graywolf's, and the time split (initial
# bound-to-bound rounds, spreading loop, the rest).
# Usage: bench/compare_global_place.sh [--peer-pins DIR] [designs...]     (default: multiplier sqrt)
#   SOLVER, WLSOLVER, PRECONDITIONER, CGEXIT, MOVEMULTIPLIER, MOVEBOUND, THREADS, EXIT: the flow's
#     settings (bench/place_flow.sh)
#   --peer-pins DIR: the top-level pins stay where graywolf put them (bench/graywolf_pins.py)
#     instead of io_place's two rounds, so that both placers pull their cells towards the same
#     pins; the ratios are then to that graywolf run. DIR holds graywolf runs as
#     ../shared/peers/graywolf/run.sh leaves them (DIR/<design>/<design>.pl1); a design without
#     one is placed there first (about 8 minutes of one core for multiplier or sqrt).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/shared_data.sh"
. "$root/bench/place_flow.sh"
talvo=$(talvo_binary) || exit 1
lef=$(osu018_lef) || exit 1
peerpins=
if [ "${1:-}" = --peer-pins ]; then
  [ $# -ge 2 ] || { echo "ERROR: --peer-pins needs a directory" >&2; exit 1; }
  peerpins=$(mkdir -p "$2" && cd "$2" && pwd)
  shift 2
fi
designs=("$@")
[ ${#designs[@]} -gt 0 ] || designs=(multiplier sqrt)

# graywolf's cores and figures (bench/shared_data.sh) and its peak MB; graywolf did not finish big
# in 20 minutes: its core is the one graywolf planned (220 rows, about 2950 um wide), no ratios.
declare -A graywolf_peak_mb=([adder]=9 [multiplier]=118 [sqrt]=129 [mem_ctrl]=303)
graywolf_published[big]="2949.6 2200 - -"
graywolf_peak_mb[big]=-

work=$(mktemp -d /tmp/talvo_bench_gp.XXXXXX)
trap 'rm -rf "$work"' EXIT
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); $(placement_flow_settings)${peerpins:+; pins of the graywolf runs in $peerpins}"
printf '%-11s %12s %6s %9s %8s %7s %6s %6s %8s %8s %8s\n' design HPWL_um xGW overflow wall_s xGW MB xGW b2b_s loop_s other_s
for d in "${designs[@]}"; do
  [ -n "${graywolf_published[$d]:-}" ] && [ -n "${graywolf_peak_mb[$d]:-}" ] || {
    echo "ERROR: no graywolf figures for $d" >&2; exit 1; }
  read -r w h gwhpwl gwwall <<<"${graywolf_published[$d]}"
  gwmb=${graywolf_peak_mb[$d]}
  verilog=$(shared_data_file "epfl/${d}_osu018.v")
  mkdir -p "$work/$d"
  if [ -n "$peerpins" ]; then
    # The ratios are to the graywolf run whose pins are used.
    graywolf_run "$peerpins" "$d" "$verilog" || exit 1
    gwhpwl=$(graywolf_figure "$peerpins" "$d" hpwl_um)
    gwwall=$(graywolf_figure "$peerpins" "$d" wall_s)
    gwmb=$(graywolf_figure "$peerpins" "$d" peak_mb)
  fi
  {
    placement_flow_tcl "$work/$d" "$lef" "$verilog" "$d" "$w" "$h" "$peerpins" || exit 1
    echo "save_def -nets {$work/$d/placed.def}"
  } > "$work/$d/run.tcl"
  /usr/bin/time -f "%e %M" -o "$work/$d/time" "$talvo" -no_gui -qamode -f "$work/$d/run.tcl" > "$work/$d/log" 2>&1 ||
    { echo "ERROR: the run of $d failed:" >&2; tail -5 "$work/$d/log" >&2; exit 1; }
  read -r wall rss < "$work/$d/time"
  bins=$(grep -v '^#' "$work/$d/placementanalytics.temp" | awk -F'\t' 'NF > 9 { x = $8; y = $9 } END { print x, y }')
  # shellcheck disable=SC2086
  measure=$(python3 "$root/bench/cellpin_hpwl.py" "$work/$d/placed.def" "$lef" --bins $bins)
  hpwl=$(sed -n 's/^cellpin_hpwl_um //p' <<<"$measure")
  overflow=$(sed -n 's/^overflow //p' <<<"$measure")
  # The three timing reports of the run: B2B rounds of minimise_WL_B2B, of global_place, its loop.
  mapfile -t times < <(sed -n 's/.*REPORT: CPU Time = \([0-9.]*\) sec.*/\1/p' "$work/$d/log")
  b2b=${times[1]:-0}
  loop=${times[2]:-0}
  awk -v d="$d" -v hp="$hpwl" -v gh="$gwhpwl" -v of="$overflow" -v wa="$wall" -v gw="$gwwall" -v kb="$rss" \
      -v gm="$gwmb" -v b="$b2b" -v l="$loop" 'BEGIN {
        mb = kb / 1024
        printf "%-11s %12.1f %6s %9.4f %8.1f %7s %6.0f %6s %8.2f %8.2f %8.2f\n", d, hp, ratio(hp, gh, 2), of, wa,
               ratio(wa, gw, 3), mb, ratio(mb, gm, 2), b, l, wa - b - l }
      function ratio(a, b, digits) { return b == "-" ? "-" : sprintf("%." digits "f", a / b) }'
  # A run that ends at its iteration limit prints no exit line.
  last=$(grep -o 'overlap metric = [0-9.]*\. Exiting' "$work/$d/log" | tail -1) || true
  if [ -n "$last" ]; then echo "    last printed $last"; else echo "    the iteration limit ended the run"; fi
done
