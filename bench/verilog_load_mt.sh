#!/bin/bash
# Wall time, user CPU and peak memory of load_verilog and of load_verilog_MT at 1, 2, 4 and 8
# threads, best of RUNS runs each (default 3), with the load average before and after: the
# 8-thread figure means something only when 8 cores are idle.
#   bench/verilog_load_mt.sh [copies]  a hierarchical netlist of about 1,000,000 instances:
#                                      44 renamed copies of the TAU 2015 aes_core (22,938
#                                      instances each) under one top module, generated into /tmp
#   bench/verilog_load_mt.sh big       the EPFL "big" design: 217,717 cells in one flat module
#                                      (OSU 0.18 um cells), which the threads share
# Run from the repository root after a build. The shared data is found as the tests find it
# (bench/shared_data.sh); without it the run fails. Each run is a whole process (start,
# LEF, netlist, exit): its wall and user times are the process's; "load" is the load
# command's own wall time, measured inside the run, and the ratios compare those of the
# threaded load with its one-thread figure.
set -e
RUNS=${RUNS:-3}
. "$(dirname "$0")/shared_data.sh"
WORK=$(mktemp -d /tmp/talvo_bench_vmt.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
if [ "${1:-}" = big ]; then
  NETLIST=$(shared_data_file epfl/big_osu018.v) || exit 1
  LEFS=/usr/share/qflow/tech/osu018/osu018_stdcells.lef
  [ -f "$LEFS" ] || { echo "no OSU 0.18 um library at $LEFS (scripts/setup)"; exit 1; }
  echo "netlist: $NETLIST, $(wc -c < "$NETLIST") bytes"
else
  COPIES=${1:-44}
  SRC=$(shared_data_file tau2015/aes_core/aes_core.v) || exit 1
  LEF=$(shared_data_file nangate45/NangateOpenCellLibrary.tech.lef) || exit 1
  N=$(dirname "$LEF")
  LEFS="$N/NangateOpenCellLibrary.tech.lef $N/NangateOpenCellLibrary.macro.mod.lef"
  NETLIST=$WORK/hier.v
  python3 "$(dirname "$0")/gen_hier_netlist.py" "$SRC" aes_core "$COPIES" "$NETLIST"
  echo "netlist: $COPIES copies of aes_core, $(wc -c < "$NETLIST") bytes"
fi
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
run() {  # label, command, threads
  cat > "$WORK/run.tcl" <<EOT
load_lef {$LEFS}
set_maxthreads $3
set talvo_bench_start [clock microseconds]
$2 $NETLIST
puts "BENCH_LOAD_US [expr {[clock microseconds] - \$talvo_bench_start}]"
EOT
  : > "$WORK/runs"
  for _ in $(seq "$RUNS"); do
    /usr/bin/time -f "%e %U %M" -o "$WORK/time" build/Talvo -no_gui -qamode -f "$WORK/run.tcl" > "$WORK/log" 2>&1 < /dev/null
    grep -q "Verilog Netlist Loaded" "$WORK/log" || { echo "$1: load failed"; tail -5 "$WORK/log"; exit 1; }
    echo "$(cat "$WORK/time") $(sed -n 's/^BENCH_LOAD_US //p' "$WORK/log")" >> "$WORK/runs"
  done
  sort -n "$WORK/runs" | awk -v label="$1" -v w1="${4:-0}" -v l1="${5:-0}" '
    NR == 1 { wall = $1 } { if (u == "" || $2 < u) u = $2; if ($3 > m) m = $3; if (l == "" || $4 < l) l = $4 }
    END {
      ratio = ""
      if (w1 > 0 && l1 > 0) ratio = sprintf("  x%.2f process  x%.2f load", w1 / wall, l1 / (l / 1e6))
      printf "%-18s %6.2f s wall %6.2f s user %6.2f s load %6.0f MB peak%s\n", label, wall, u, l / 1e6, m / 1024, ratio
      printf "%s %s\n", wall, l / 1e6 > "'"$WORK/best"'"
    }'
}
run "load_verilog" load_verilog 1
run "load_verilog_MT 1" load_verilog_MT 1
read -r WALL1 LOAD1 < "$WORK/best"
for t in 2 4 8; do
  echo "  load average: $(cut -d' ' -f1-3 /proc/loadavg)"
  run "load_verilog_MT $t" load_verilog_MT $t "$WALL1" "$LOAD1"
done
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
