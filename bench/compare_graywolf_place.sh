#!/usr/bin/env bash
# The recommended placement flow (examples/place_flow.tcl: floorplan, pins, global placement,
# legalisation, detailed placement, legality check) on the EPFL designs against graywolf's
# published figures (../shared/peers/graywolf/README.md). Every step's DEF is measured by the
# independent checker of tests/tools/: cell-pin HPWL as graywolf's result files count it (pins at
# the centre of their LEF port rectangles, top-level pins left out), legality, and the
# legaliser's displacement against the global placement (total and largest, lower-left corners).
# Printed per design: the core, the overlap at the spreading exit, the spreading iterations (and
# global_place runs), HPWL after each step (LG_um the legal placement before detailed placement,
# DP_um after it), the displacement, wall time in all, peak memory, the ratios to graywolf and
# whether the final DEF is legal; below it the wall of every step and the settings the flow ran
# with. graywolf's figures are those of bench/shared_data.sh (a design@70 row: graywolf's own run at
# density 0.7, on its own core): graywolf itself is not run.
#   bench/compare_graywolf_place.sh [design[@utilisation]... | all]
#     (default: adder multiplier sqrt mem_ctrl at graywolf's cores; design@70 places the design in
#     a square core at 70 % utilisation; big is big_osu018; all: every EPFL design graywolf placed
#     (bench/shared_data.sh) at its core and every EPFL design of the shared data at 70 %)
#   JOBS=<n> runs n designs at a time (1; each with THREADS threads); the rows are printed in the
#     order given once all have finished.
#   Settings (examples/place_flow.tcl's variables): THREADS (8), EXIT (overlap_exit), ITERATIONS
#     (gp_iterations), PRECONDITIONER (preconditioner),
#     SPREAD_PINS (spread_pins), PINS_GP (pins_gp_iterations), LG_METHOD (lg_method), LG_DW (lg_displacementweight, a list to try in turn),
#     GP_BINS (gp_bins, "<x> <y>"), PIN_LAYERS (pin_layers; default
#     "metal1 metal2": the OSU LEF gives its layers no heights, so none are found by themselves);
#     unset ones keep the flow's values.
#   KEEP=<dir> keeps the DEFs and logs there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/shared_data.sh"
talvo=$(talvo_binary) || exit 1
lef=$(osu018_lef) || exit 1
designs=("$@")
[ ${#designs[@]} -gt 0 ] || designs=(adder multiplier sqrt mem_ctrl)
if [ "${designs[*]}" = all ]; then
  designs=(adder arbiter i2c multiplier sqrt mem_ctrl voter)
  for v in "$(shared_data_dir)"/epfl/*_osu018.v; do
    n=$(basename "$v" _osu018.v)
    designs+=("$n@70")
  done
fi
bench_workdir talvo_bench_place
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); threads ${THREADS:-8}${EXIT:+; overlap exit $EXIT}${ITERATIONS:+; iterations $ITERATIONS}${PRECONDITIONER:+; preconditioner $PRECONDITIONER}${SPREAD_PINS:+; spread_pins $SPREAD_PINS}${PINS_GP:+; pins_gp_iterations $PINS_GP}${LG_METHOD:+; lg_method $LG_METHOD}${LG_DW:+; displacement weights $LG_DW}${GP_BINS:+; bins $GP_BINS}; pin layers ${PIN_LAYERS-metal1 metal2}"
# One design: its row in $dir/row, what went wrong in $dir/failed.
run_design() {
  local spec=$1
  dir=$work/${spec//@/_}
  mkdir -p "$dir"
  d=${spec%@*}
  util=; [ "$spec" = "$d" ] || util=${spec#*@}
  file=$d; [ "$d" != big ] || file=big
  verilog=$(shared_data_file "epfl/${file}_osu018.v")
  w= h= gwhpwl=0 gwwall=0
  if [ -z "$util" ]; then
    [ -n "${graywolf_published[$d]:-}" ] || { echo "ERROR: no graywolf core known for $d; give $d@<utilisation>" > "$dir/failed"; return; }
    read -r w h gwhpwl gwwall <<<"${graywolf_published[$d]}"
  elif [ "$util" = 70 ] && [ -n "${graywolf_at_70[$d]:-}" ]; then
    read -r _ _ gwhpwl gwwall <<<"${graywolf_at_70[$d]}"
  fi
  {
    echo "set lef {$lef}"
    echo "set verilog {$verilog}"
    echo "set corewidth {$w}"
    echo "set coreheight {$h}"
    [ -z "$util" ] || echo "set utilisation $util"
    echo "set def_out {$dir/placed.def}"
    echo "set step_defs 1"
    echo "set threads ${THREADS:-8}"
    [ -z "${EXIT:-}" ] || echo "set overlap_exit $EXIT"
    [ -z "${ITERATIONS:-}" ] || echo "set gp_iterations $ITERATIONS"
    [ -z "${PRECONDITIONER:-}" ] || echo "set preconditioner $PRECONDITIONER"
    [ -z "${SPREAD_PINS:-}" ] || echo "set spread_pins $SPREAD_PINS"
    [ -z "${PINS_GP:-}" ] || echo "set pins_gp_iterations $PINS_GP"
    [ -z "${LG_METHOD:-}" ] || echo "set lg_method $LG_METHOD"
    [ -z "${LG_DW:-}" ] || echo "set lg_displacementweight {$LG_DW}"
    [ -z "${GP_BINS:-}" ] || echo "set gp_bins {$GP_BINS}"
    echo "set pin_layers {${PIN_LAYERS-metal1 metal2}}"
    echo "set_tempoutputdirectory {$dir/}"
    echo "source {$root/examples/place_flow.tcl}"
    echo 'set total 0; foreach s $place_flow(steps) { set total [expr {$total + $place_flow(wall,$s)}] }'
    echo 'puts "flow wall: $total"'
    echo 'puts "flow core: $place_flow(core)"'
    echo 'puts "flow overlap: $place_flow(overlap)"'
    echo 'puts "flow iterations: $place_flow(iterations)/$place_flow(gp_runs)"'
    echo 'set w {}; foreach s $place_flow(steps) { lappend w "$s $place_flow(wall,$s) s" }'
    echo 'puts "flow walls: [join $w {, }]"'
    echo 'set c {}; foreach s $place_flow(steps) { if {[info exists place_flow(cpu,$s)]} { lappend c "$s [format %.1f $place_flow(cpu,$s)] s" } }'
    echo 'puts "flow cpus: [join $c {, }]"'
    echo 'puts "flow settings: overlap exit $place_flow(overlap_bound), iterations $gp_iterations, bins $place_flow(bins), legaliser displacement weight $place_flow(displacementweight) (of $place_flow(displacementweights)), preconditioner $place_flow(preconditioner), pins $place_flow(ports)"'
  } > "$dir/run.tcl"
  /usr/bin/time -f "%e %M" -o "$dir/time" "$talvo" -no_gui -qamode -f "$dir/run.tcl" > "$dir/log" 2>&1 || {
    {
      echo "ERROR: $spec did not finish: $(grep -m1 '^ERROR\|FAILED' "$dir/log" || tail -1 "$dir/log")"
      grep '^  [a-z]' "$dir/log" | sed 's/^/    /'
    } > "$dir/failed"
    return
  }
  read -r _ peak < "$dir/time"
  wall=$(sed -n 's/^flow wall: //p' "$dir/log")
  core=$(sed -n 's/^flow core: //p' "$dir/log" | tr -d ' ' | tr , x)
  overlap=$(sed -n 's/^flow overlap: //p' "$dir/log")
  iters=$(sed -n 's/^flow iterations: //p' "$dir/log")
  # The checker fails an illegal placement (the global one always is); its figures stand.
  check() { python3 "$root/tests/tools/check_legal_placement.py" --lef "$lef" "$@" || true; }
  gp=$(check "$dir/placed.global.def" | sed -n 's/^hpwl: //p')
  lgcheck=$(check "$dir/placed.legal.def" --reference "$dir/placed.global.def")
  lg=$(sed -n 's/^hpwl: //p' <<<"$lgcheck")
  read -r disp maxd <<<"$(sed -n 's/^displacement total: \([0-9.]*\) mean: [0-9.]* max: \([0-9.]*\)/\1 \2/p' <<<"$lgcheck")"
  dpcheck=$(check "$dir/placed.def")
  legal=yes
  grep -q "^violations: 0" <<<"$dpcheck" || { legal=no; echo "ERROR: $spec: the placement is not legal" > "$dir/failed"; }
  dp=$(sed -n 's/^hpwl: //p' <<<"$dpcheck")
  {
    awk -v d="$spec" -v c="$core" -v o="$overlap" -v it="$iters" -v gp="$gp" -v lg="$lg" -v dp="$dp" -v gw="$gwhpwl" \
      -v di="$disp" -v md="$maxd" -v wa="$wall" -v gwa="$gwwall" -v pk="$peak" -v le="$legal" 'BEGIN {
      r = "-"; if (gw > 0) r = sprintf("%.3f", dp / gw)
      x = "-"; if (gwa > 0) x = sprintf("%.4f", wa / gwa)
      printf "%-14s %-17s %6.3f %8s %11.0f %11.0f %11.0f %11.0f %10.0f %8.1f %6.3f %6.3f %6s %5s %7.1f %6s %6.0f\n", d, c,
        o, it, gp, lg, dp, gw, di, md, lg / gp, dp / lg, r, le, wa, x, pk / 1024 }'
    sed -n 's/^flow walls: /    wall: /p; s/^flow cpus: /    cpu:  /p; s/^flow settings: /    /p' "$dir/log"
  } > "$dir/row"
}

jobs=${JOBS:-1}
running=0
for spec in "${designs[@]}"; do
  run_design "$spec" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait
status=0
printf '%-14s %-17s %6s %8s %11s %11s %11s %11s %10s %8s %6s %6s %6s %5s %7s %6s %6s\n' \
  design core_um overlap iter/run GP_um LG_um DP_um graywolf_um disp_um maxd_um LG/GP DP/LG DP/GW legal wall_s GW_x \
  peakMB
for spec in "${designs[@]}"; do
  dir=$work/${spec//@/_}
  if [ -f "$dir/failed" ]; then
    cat "$dir/failed" >&2
    status=1
  fi
  [ ! -f "$dir/row" ] || cat "$dir/row"
done
exit $status
