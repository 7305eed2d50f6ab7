#!/bin/bash
# Wall time and peak memory of load_verilog and of load_verilog_MT at 1, 2, 4 and 8 threads
# on a hierarchical netlist of about 1,000,000 instances: 44 renamed copies of the TAU 2015
# aes_core (22,938 instances each) under one top module, generated into /tmp.
# Usage: bench/verilog_load_mt.sh [copies]   (run from the repository root after a build)
# The shared data is found as the tests find it (bench/shared_data.sh); without it the run fails.
set -e
COPIES=${1:-44}
. "$(dirname "$0")/shared_data.sh"
SRC=$(shared_data_file tau2015/aes_core/aes_core.v) || exit 1
LEF=$(shared_data_file nangate45/NangateOpenCellLibrary.tech.lef) || exit 1
N=$(dirname "$LEF")
WORK=$(mktemp -d /tmp/talvo_bench_vmt.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
python3 "$(dirname "$0")/gen_hier_netlist.py" "$SRC" aes_core "$COPIES" "$WORK/hier.v"
echo "netlist: $COPIES copies of aes_core, $(wc -c < "$WORK/hier.v") bytes"
run() {  # label, command
  cat > "$WORK/run.tcl" <<EOT
load_lef {$N/NangateOpenCellLibrary.tech.lef $N/NangateOpenCellLibrary.macro.mod.lef}
set_maxthreads $3
$2 $WORK/hier.v
EOT
  /usr/bin/time -f "%e %M" -o "$WORK/time" build/Talvo -no_gui -qamode -f "$WORK/run.tcl" > "$WORK/log" 2>&1 < /dev/null
  grep -q "Verilog Netlist Loaded" "$WORK/log" || { echo "$1: load failed"; tail -5 "$WORK/log"; exit 1; }
  read -r secs kb < "$WORK/time"
  printf "%-22s %8.2f s  %8.0f MB peak\n" "$1" "$secs" "$(echo "$kb / 1024" | bc)"
}
run "load_verilog" load_verilog 1
for t in 1 2 4 8; do run "load_verilog_MT $t" load_verilog_MT $t; done
