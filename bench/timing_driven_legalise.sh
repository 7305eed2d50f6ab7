#!/usr/bin/env bash
# Timing-driven legalisation of a TAU 2015 design (Nangate 45 nm LEF, its Late library and its
# constraints) after the global placement of a 70 % full square core: one order (-order 1) by
# displacement alone and with -timingdriven longest, each in its own run
# from the same global placement. Prints each run's legalisation time, cells per second and the
# setup TNS of a full analysis after it (the timing-driven run aims at no worse), and the
# legaliser's own CPU time (on a loaded machine the wall time says little).
#   bench/timing_driven_legalise.sh [design (default s1494)] [build/Talvo] [scratch directory] [blockages method]
# The blockages method (default 0, subrow assignment; 1, subrow reassignment) applies to both runs.
# aes_core takes long in the timing-driven run; s1494 and s1196 show the rate sooner.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/shared_data.sh"
data=$(shared_data_dir)
design=${1:-s1494}
bin=${2:-$root/build/Talvo}
tmp=${3:-$(mktemp -d)}
method=${4:-0}
mkdir -p "$tmp"
tau=$data/tau2015/$design
lef="$data/nangate45/NangateOpenCellLibrary.tech.lef $data/nangate45/NangateOpenCellLibrary.macro.mod.lef"

for label in displacement timing-driven; do
  mode=""
  [ "$label" = timing-driven ] && mode="-timingdriven longest"
  cat > "$tmp/$label.tcl" <<TCL
load_lef {$lef}
load_verilog $tau/$design.v
initialise_floorplan -utilisation 70 -aspectratio 1
io_place
global_place -solver 2 -gradient 3
load_lib {{$tau/${design}_Late.lib}}
source $tau/$design.constraints.tcl
report_timing -corner 0 -longest -backannotate
set before [get_TNS -longest]
set t0 [clock milliseconds]
legalise_components -order 1 -blockagesmethod $method $mode
set ms [expr {[clock milliseconds] - \$t0 + 1}]
report_timing -corner 0 -longest -backannotate
puts [format "RESULT %-13s %8.1f s  %8.1f cells/s  TNS %s (global placement %s)" $label \
  [expr {\$ms / 1000.0}] [expr {[llength [get_components]] * 1000.0 / \$ms}] [get_TNS -longest] \$before]
TCL
  "$bin" -no_gui -qamode -f "$tmp/$label.tcl" > "$tmp/$label.log" 2>&1 || { tail -5 "$tmp/$label.log"; exit 1; }
  cpu=$(sed -n 's/^REPORT: Legalisation Total CPU Time: \(.*\) sec$/\1/p' "$tmp/$label.log")
  grep "^RESULT" "$tmp/$label.log" | sed "s/^RESULT/$design/; s/\$/  CPU ${cpu:-?} s/"
done
