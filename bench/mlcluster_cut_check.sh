#!/usr/bin/env bash
# The two cut sizes of the top-level mlclusters of the EPFL "big" netlist (217,717 OSU 0.18 um
# cells) after extract_mlclusters, each report timed inside the run (a first and a second net-based
# report: the first also extracts the connected-component tables), and both compared with the
# independent recount of tests/tools/partition_check.py from the Verilog, the LEF and the
# `report_mlclusters` dump. Exit status 1 when they differ.
# Usage: bench/mlcluster_cut_check.sh [build directory]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
. "$root/bench/shared_data.sh"
data=$(shared_data_dir)
big=$data/epfl/big_osu018.v
lef=$root/tests/data/osu/osu018_stdcells.lef
[ -r "$big" ] || { echo "no $big"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/run.tcl" <<TCL
set out [open $work/times w]
proc timed {label script} {
  global out
  set t0 [clock microseconds]
  uplevel 1 \$script
  puts \$out [format "%-52s %8.3f s" \$label [expr {([clock microseconds] - \$t0) / 1e6}]]
  flush \$out
}
load_lef $lef
load_verilog $big
extract_mlclusters
report_mlclusters -file $work/dump.txt
log_output_to_file $work/cuts.txt
timed "report_net_based_mlclusters_cutsize (first)" { report_net_based_mlclusters_cutsize }
timed "report_net_based_mlclusters_cutsize" { report_net_based_mlclusters_cutsize }
timed "report_CC_based_mlclusters_cutsize" { report_CC_based_mlclusters_cutsize }
close_log_output_file
close \$out
TCL
"$build/Talvo" -no_gui -qamode -f "$work/run.tcl" > "$work/run.log" 2>&1 || { tail -20 "$work/run.log"; exit 1; }
cat "$work/times"
grep "Clusters Cutsize: HOC" "$work/cuts.txt" | sed 's/\x1b\[[0-9;]*m//g' | awk '!seen[$0]++' > "$work/program.txt"
python3 "$root/tests/tools/partition_check.py" mlclusters "$big" --lef "$lef" --dump "$work/dump.txt" > "$work/recount.txt"
cat "$work/program.txt"
if diff -u "$work/recount.txt" "$work/program.txt"; then
  echo "recount equal"
else
  echo "recount differs"
  exit 1
fi
