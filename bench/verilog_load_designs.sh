#!/usr/bin/env bash
# The netlist load as a whole process on three real designs: TAU 2015 aes_core (the Nangate LEFs,
# its Late and Early libraries), picorv32 and EPFL mem_ctrl (the OSU 0.18 um LEF and library).
# Each run is `load_lef`, `load_lib`, `load_verilog` and `exit`; per design the best and median wall
# seconds and the peak resident memory of `runs` runs. Given a second binary (an older build), the
# two run in turn (A B A B ...) after a warm-up pair, and the median of the pair-by-pair ratios of
# the CPU seconds (user + system) and of the wall, this build / the other, is printed too: on a
# shared machine the ratio holds where the absolute times drift.
# Usage: bench/verilog_load_designs.sh [runs [other-binary]]   (from the repository root, after a
# build; default 9 runs). Fails when the shared data are absent.
set -euo pipefail
runs=${1:-9}
other=${2:-}
. "$(dirname "$0")/shared_data.sh"
. "$(dirname "$0")/measure_runs.sh"
root=$(cd "$(dirname "$0")/.." && pwd)
talvo=$(talvo_binary) || exit 1
[ -z "$other" ] || [ -x "$other" ] || { echo "ERROR: $other is no executable" >&2; exit 1; }
tau=$(shared_data_dir)/tau2015
nangate=$(nangate45_lefs) || exit 1
osulef=$(osu018_lef) || exit 1
osulib=$root/tests/data/osu/osu018_stdcells.lib
bench_workdir talvo_bench_vload
MEASURE_CPU=1

script() {  # design: $work/<design>.tcl
  local lefs lib netlist
  case $1 in
    aes_core) lefs=$nangate lib="{$tau/aes_core/aes_core_Late.lib} {$tau/aes_core/aes_core_Early.lib}"
      netlist=$tau/aes_core/aes_core.v ;;
    picorv32) lefs=$osulef lib="{$osulib}" netlist=$(shared_data_file picorv32/picorv32_osu018.v) ;;
    mem_ctrl) lefs=$osulef lib="{$osulib}" netlist=$(shared_data_file epfl/mem_ctrl_osu018.v) ;;
  esac
  [ -f "$netlist" ] || { echo "ERROR: $netlist not found" >&2; exit 1; }
  printf 'load_lef %s\nload_lib {%s}\nload_verilog %s\nexit\n' "$lefs" "$lib" "$netlist" > "$work/$1.tcl"
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for d in aes_core picorv32 mem_ctrl; do
  script "$d"
  rm -f "$work"/*.runs
  if [ -z "$other" ]; then
    for ((i = 1; i <= runs; i++)); do measure new "$talvo" -no_gui -qamode -f "$work/$d.tcl"; done
    report new "$d"
    continue
  fi
  measure new "$talvo" -no_gui -qamode -f "$work/$d.tcl"
  measure old "$other" -no_gui -qamode -f "$work/$d.tcl"
  rm -f "$work"/*.runs
  for ((i = 1; i <= runs; i++)); do
    measure new "$talvo" -no_gui -qamode -f "$work/$d.tcl"
    measure old "$other" -no_gui -qamode -f "$work/$d.tcl"
  done
  report new "$d, this build"
  report old "$d, $other"
  paste "$work/new.runs" "$work/old.runs" | awk '{ print ($3 + $4) / ($7 + $8 > 0 ? $7 + $8 : 1), $1 / ($5 > 0 ? $5 : 1) }' \
    > "$work/ratio.runs"
  printf '%-52s cpu %.3f  wall %.3f  (medians of %d pairs)\n' "$d, this build / the other" \
    "$(median ratio 1)" "$(median ratio 2)" "$runs"
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
