#!/usr/bin/env bash
# The multi-level hierarchy of the EPFL "big" netlist (217,717 OSU 0.18 um cells) written as
# hierarchical Verilog, and the cluster net reports over it, timed inside one run:
#  - the port build plus save_multilevel_verilog against save_verilog of the flat netlist, and
#    the memory the port hierarchy adds per gatepin (VmHWM before and after);
#  - report_top_largest_size_fanout_nets_mlclusters_distribution -fanouts 1000 -alllevels;
#  - report_all_components_CC_net_BB_size_mlclusters -level 1 against the flat form, both to a file.
# Figures (shared 15-core machine under load): save_verilog 5.07 s, port build + save 7.18 s
# (1.42x), 125.6 MB added at peak over 788,070 gatepins (167 bytes each); distribution 1.21 s;
# box report 1.67 s flat, 2.21 s at level 1 (1.32x).
# Usage: bench/mlcluster_hierarchy_files.sh [build directory]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
. "$root/bench/shared_data.sh"
data=$(TALVO_BUILD_DIR=$build shared_data_dir)
big=$data/epfl/big_osu018.v
[ -r "$big" ] || { echo "no $big"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/run.tcl" <<TCL
set out [open $work/times w]
proc hwm {} { set f [open /proc/self/status]; set s [read \$f]; close \$f; regexp {VmHWM:\s+(\d+)} \$s -> k; return \$k }
proc timed {label script} {
  global out
  set t0 [clock microseconds]
  uplevel 1 \$script
  set s [expr {([clock microseconds] - \$t0) / 1e6}]
  puts \$out [format "%-58s %8.3f s" \$label \$s]
  flush \$out
  return \$s
}
load_lef $root/tests/data/osu/osu018_stdcells.lef
load_verilog $big
extract_mlclusters
set flat [timed "save_verilog (flat)" { save_verilog $work/flat.v }]
set before [hwm]
set hier [timed "port build + save_multilevel_verilog" { save_multilevel_verilog -file $work/h.v }]
set after [hwm]
puts \$out [format "ratio to save_verilog: %.2f" [expr {\$hier / \$flat}]]
puts \$out [format "peak added by the port hierarchy: %.1f MB" [expr {(\$after - \$before) / 1024.0}]]
timed "largest-net distribution -fanouts 1000 -alllevels" {
  report_top_largest_size_fanout_nets_mlclusters_distribution -fanouts 1000 -alllevels -summaryonly
}
log_output_to_file $work/flat.txt
set f0 [timed "report_all_components_CC_net_BB_size (flat, to a file)" { report_all_components_CC_net_BB_size }]
close_log_output_file
log_output_to_file $work/ml.txt
set f1 [timed "report_all_components_CC_net_BB_size_mlclusters -level 1" { report_all_components_CC_net_BB_size_mlclusters -level 1 }]
close_log_output_file
puts \$out [format "ratio to the flat form: %.2f" [expr {\$f1 / \$f0}]]
close \$out
TCL
"$build/Talvo" -no_gui -qamode -f "$work/run.tcl" > "$work/run.log" 2>&1 || { tail -20 "$work/run.log"; exit 1; }
cat "$work/times"
