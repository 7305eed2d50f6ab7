#!/usr/bin/env bash
# Global placement, legalisation and detailed placement of the EPFL designs against graywolf,
# both run here side by side. graywolf runs the qflow way (../shared/peers/graywolf/run.sh: yosys
# BLIF, qflow's blif2cel.tcl and osu018.par, graywolf -n); this program places the same netlist at
# graywolf's core (bench/place_flow.sh: initialise_floorplan -exactcore, io_place, minimise_WL_B2B,
# io_place, global_place; then legalise_components, detail_place -optmode 0 with 20 x 20 density
# bins). Both results are measured by the independent checker of tests/tools/ (legality and
# cell-pin HPWL); printed: the HPWL after legalisation and after detailed placement, graywolf's,
# the ratios and the wall times.
#   bench/compare_graywolf_place.sh [--peer-pins DIR] [designs...]   (default: multiplier sqrt mem_ctrl)
#   GRAYWOLF=0 skips the graywolf runs and uses its published figures.
#   SOLVER, WLSOLVER, PRECONDITIONER, CGEXIT, MOVEMULTIPLIER, MOVEBOUND, THREADS, EXIT: the flow's
#     settings (bench/place_flow.sh)
#   --peer-pins DIR: the graywolf runs are kept in DIR (one already there is reused) and the
#     top-level pins stay where graywolf put them instead of io_place's two rounds, so that both
#     placers start from the same pins.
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
[ ${#designs[@]} -gt 0 ] || designs=(multiplier sqrt mem_ctrl)
# design -> "core width, core height, graywolf HPWL um, wall s" (published, 8-core VM)
declare -A published=(
  [adder]="181.6 130 13005.7 2.2"
  [multiplier]="859.2 640 628569.4 476.1"
  [sqrt]="877.6 660 671316.4 468.6"
  [mem_ctrl]="1042.4 780 1828345.6 2367.2"
)
work=$(mktemp -d /tmp/talvo_bench_dp.XXXXXX)
trap 'rm -rf "$work"' EXIT
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); $(placement_flow_settings)${peerpins:+; pins of the graywolf runs in $peerpins}"
status=0
printf '%-11s %12s %12s %12s %8s %8s %9s %9s %8s\n' design LG_um DP_um graywolf_um DP/LG DP/GW wall_s gw_wall_s wall/GW
for d in "${designs[@]}"; do
  [ -n "${published[$d]:-}" ] || { echo "ERROR: no core known for $d" >&2; exit 1; }
  read -r w h gwhpwl gwwall <<<"${published[$d]}"
  verilog=$(shared_data_file "epfl/${d}_osu018.v")
  gwdir=${peerpins:-$work/gw}
  if [ -n "$peerpins" ] || [ "${GRAYWOLF:-1}" != 0 ]; then
    graywolf_run "$gwdir" "$d" "$verilog" || exit 1
    gwhpwl=$(graywolf_figure "$gwdir" "$d" hpwl_um)
    gwwall=$(graywolf_figure "$gwdir" "$d" wall_s)
  fi
  mkdir -p "$work/$d"
  placement_flow_tcl "$work/$d" "$lef" "$verilog" "$d" "$w" "$h" "$peerpins" > "$work/$d/run.tcl" || exit 1
  cat >> "$work/$d/run.tcl" <<TCL
legalise_components -order 0 -blockagesmethod 0
save_def -nets {$work/$d/lg.def}
set_detail_place_density_bins_constraints -horizontal 20 -vertical 20 -target 1.0
set_detail_place_dpacceptbadmoves 0
detail_place -optmode 0
check_placement_is_legal
save_def -nets {$work/$d/dp.def}
TCL
  /usr/bin/time -f "%e %M" -o "$work/$d/time" "$talvo" -no_gui -qamode -f "$work/$d/run.tcl" > "$work/$d/log" 2>&1 ||
    {
      # At graywolf's cores (utilisation 0.999) the row legaliser can run out of room for the
      # last wide cells; the other designs are still measured.
      echo "ERROR: $d did not finish: $({ grep -m1 '^ERROR' "$work/$d/log" || tail -1 "$work/$d/log"; } | sed 's/^ERROR: //')" >&2
      status=1
      continue
    }
  read -r wall _ < "$work/$d/time"
  check() { python3 "$root/tests/tools/check_legal_placement.py" --lef "$lef" "$1"; }
  lg=$(check "$work/$d/lg.def" | sed -n 's/^hpwl: //p')
  dpcheck=$(check "$work/$d/dp.def")
  grep -q "^violations: 0" <<<"$dpcheck" || { echo "ERROR: $d: the detailed placement is not legal" >&2; echo "$dpcheck" >&2; status=1; }
  dp=$(sed -n 's/^hpwl: //p' <<<"$dpcheck")
  awk -v d="$d" -v lg="$lg" -v dp="$dp" -v gw="$gwhpwl" -v wa="$wall" -v gwa="$gwwall" 'BEGIN {
    printf "%-11s %12.1f %12.1f %12.1f %8.4f %8.4f %9.1f %9.1f %8.4f\n", d, lg, dp, gw, dp / lg, dp / gw, wa, gwa, wa / gwa }'
  grep -E "OPT-INFO: DP Iteration|REPORT: Total Cost Improvement|^ERROR: Difference in HPWL" "$work/$d/log" |
    sed 's/^/    /'
  # A detailed placement whose wirelength book-keeping disagrees with its recount is no clean
  # result (an order of the legaliser that fails while another succeeds is).
  ! grep -q "^ERROR: Difference in HPWL" "$work/$d/log" || status=1
done
exit $status
