#!/usr/bin/env bash
# Line counts of the logs a person reads: the recommended placement flow on picorv32, io_place on
# mem_ctrl and a timing report, each into a log file as the flows write them.
#   bench/log_lines.sh [binary] [scratch folder]
# Prints per log its lines, its WARNING lines, the most repeated WARNING text and its count,
# and the "STA Progress" lines.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
bin=$(realpath "${1:-$here/build/Talvo}")
out=$(realpath -m "${2:-/tmp/talvo_log_lines}")
. "$here/bench/shared_data.sh"
data=$(TALVO_BUILD_DIR=$(dirname "$bin") shared_data_dir)
tech=/usr/share/qflow/tech/osu018
rm -rf "$out"
mkdir -p "$out"
cd "$out"

cat > flow.tcl <<TCL
set lef $tech/osu018_stdcells.lef
set verilog $data/picorv32/picorv32_osu018.v
set corewidth ""; set utilisation 70
set def_out $out/picorv32.def
set pin_layers {metal1 metal2}
set threads 4
source $here/examples/place_flow.tcl
TCL
"$bin" -no_gui -qamode -f flow.tcl > flow.console 2>&1 || echo "flow failed: see $out/flow.console"

cat > io.tcl <<TCL
load_lef $tech/osu018_stdcells.lef
set_toplevelpinlayers {metal1 metal2}
load_verilog $data/epfl/mem_ctrl_osu018.v
initialise_floorplan -utilisation 70 -aspectratio 1
log_output_to_file $out/io_place.log
io_place
close_log_output_file
TCL
"$bin" -no_gui -qamode -f io.tcl > io.console 2>&1 || echo "io_place failed: see $out/io.console"

cat > sta.tcl <<TCL
load_lef $tech/osu018_stdcells.lef
load_lib $tech/osu018_stdcells.lib
load_verilog $data/picorv32/picorv32_osu018.v
source $data/picorv32/picorv32.constraints.tcl
log_output_to_file $out/report_timing.log
report_timing
close_log_output_file
TCL
"$bin" -no_gui -qamode -f sta.tcl > sta.console 2>&1 || echo "report_timing failed: see $out/sta.console"

printf '%-48s %8s %8s %8s  %s\n' log lines warnings progress "most repeated warning (count)"
for f in flow_logs/*.log picorv32_logs/*.log io_place.log report_timing.log; do
  [ -f "$f" ] || continue
  lines=$(wc -l < "$f")
  warnings=$(grep -c '^WARNING' "$f" || true)
  progress=$(grep -c 'STA Progress' "$f" || true)
  top=$(grep '^WARNING' "$f" | sort | uniq -c | sort -rn | head -1 | sed 's/^ *//' || true)
  printf '%-48s %8d %8d %8d  %s\n' "$f" "$lines" "$warnings" "$progress" "${top:0:90}"
done
