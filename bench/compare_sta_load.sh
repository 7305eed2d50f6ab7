#!/usr/bin/env bash
# Load times against OpenSTA (Debian opensta, command sta, from scripts/setup) in the same run.
#  - aes_core (TAU 2015, 22,938 instances): Talvo's load_lef (the Nangate LEFs) + load_verilog
#    against sta's read_liberty + read_verilog + link_design, alternating runs: wall-clock
#    seconds and peak resident memory of each whole run, then the best and the median.
#  - big_osu018.v (EPFL, 217,717 cells in one module): the load_verilog command alone, and
#    load_verilog_MT at 1 and 8 threads (seconds of the command, then peak memory).
# The load average is printed first: the machine may be shared.
# Usage: bench/compare_sta_load.sh [runs]   (from the repository root, after a build)
# Skips (status 0) without sta; fails when the design data is absent.
set -euo pipefail
runs=${1:-5}
. "$(dirname "$0")/shared_data.sh"
skip_without_sta
design=$(dirname "$(shared_data_file tau2015/aes_core/aes_core.v)")
nangate=$(nangate45_lefs)
big=$(shared_data_file epfl/big_osu018.v)
osulef=$(osu018_lef)
[ -f "$design/aes_core_Late.lib" ] || { echo "ERROR: $design/aes_core_Late.lib not found" >&2; exit 1; }
talvo=$(talvo_binary) || exit 1

work=$(mktemp -d /tmp/talvo_bench_sta.XXXXXX)
trap 'rm -rf "$work"' EXIT
cat > "$work/talvo.tcl" <<EOT
load_lef $nangate
load_verilog $design/aes_core.v
exit
EOT
cat > "$work/sta.tcl" <<EOT
read_liberty $design/aes_core_Late.lib
read_verilog $design/aes_core.v
link_design aes_core
exit
EOT

. "$(dirname "$0")/measure_runs.sh"

alternate_with_sta "$runs" -no_init -exit
grep -q "Verilog Netlist Loaded" "$work/talvo.log" || { echo "ERROR: Talvo did not load the netlist" >&2; exit 1; }
echo "aes_core, $runs runs each, alternating (whole process):"
report talvo "Talvo load_lef + load_verilog"
report sta "OpenSTA read_liberty + read_verilog + link"

# big_osu018: the seconds of the load command itself go to stderr.
bigrun() {  # name, threads, command
  cat > "$work/$1.tcl" <<EOT
load_lef $osulef
set_maxthreads $2
set t0 [clock milliseconds]
$3 $big
puts stderr "LOADSECONDS [expr {([clock milliseconds] - \$t0) / 1000.0}]"
exit
EOT
  /usr/bin/time -f "%M" -o "$work/time" "$talvo" -no_gui -qamode -f "$work/$1.tcl" > "$work/$1.log" 2> "$work/$1.err" < /dev/null ||
    { echo "ERROR: $1 failed" >&2; tail -5 "$work/$1.log" >&2; exit 1; }
  grep -q "Verilog Netlist Loaded" "$work/$1.log" || { echo "ERROR: $1 did not load the netlist" >&2; exit 1; }
  echo "$(sed -n 's/^LOADSECONDS //p' "$work/$1.err") $(cat "$work/time")" >> "$work/$1.runs"
}
bigruns=$(( runs < 3 ? runs : 3 ))
for ((i = 1; i <= bigruns; i++)); do
  bigrun st 1 load_verilog
  bigrun mt1 1 load_verilog_MT
  bigrun mt8 8 load_verilog_MT
done
echo "big_osu018.v, $bigruns runs each, alternating (the load command):"
report st "Talvo load_verilog"
report mt1 "Talvo load_verilog_MT, 1 thread"
report mt8 "Talvo load_verilog_MT, 8 threads"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
