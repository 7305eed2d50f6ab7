#!/usr/bin/env bash
# The whole setup analysis of aes_core (TAU 2015, 22,938 instances) against OpenSTA (Debian
# opensta, command sta, from scripts/setup) in the same run, loading included:
#  - Talvo: load_lef (the Nangate LEFs: the rows' site), load_lib (Late library), load_verilog, source aes_core.constraints.tcl,
#    report_timing -corner 0 -longest -backannotate and get_TNS -longest;
#  - sta: read_liberty, read_verilog, link_design, read_sdc aes_core.clamped.sdc,
#    set_propagated_clock, report_checks, report_wns and report_tns.
# Alternating runs; wall-clock seconds and peak resident memory of each whole process, then the
# best and the median, and the ratios of Talvo's median time and peak memory to sta's.
# The load average is printed first and last: the machine may be shared.
# Usage: bench/compare_sta_timing.sh [runs]   (from the repository root, after a build)
# Skips (status 0) without sta; fails when the design data is absent.
set -euo pipefail
runs=${1:-5}
. "$(dirname "$0")/shared_data.sh"
skip_without_sta
design=$(dirname "$(shared_data_file tau2015/aes_core/aes_core.v)")
nangate=$(nangate45_lefs)
for f in "$design/aes_core_Late.lib" "$design/aes_core.constraints.tcl" "$design/aes_core.clamped.sdc"; do
  [ -f "$f" ] || { echo "ERROR: $f not found" >&2; exit 1; }
done
talvo=$(talvo_binary) || exit 1

work=$(mktemp -d /tmp/talvo_bench_timing.XXXXXX)
trap 'rm -rf "$work"' EXIT
cat > "$work/talvo.tcl" <<EOT
load_lef $nangate
load_lib {{$design/aes_core_Late.lib}}
load_verilog $design/aes_core.v
source $design/aes_core.constraints.tcl
report_timing -corner 0 -longest -backannotate
puts "TNS [get_TNS -longest]"
exit
EOT
cat > "$work/sta.tcl" <<EOT
read_liberty $design/aes_core_Late.lib
read_verilog $design/aes_core.v
link_design aes_core
read_sdc $design/aes_core.clamped.sdc
set_propagated_clock [all_clocks]
report_checks -path_delay max
report_wns
report_tns
exit
EOT

. "$(dirname "$0")/measure_runs.sh"

alternate_with_sta "$runs" -no_init -no_splash -exit
grep -q "Data arrival time" "$work/talvo.log" || { echo "ERROR: Talvo printed no path" >&2; exit 1; }
echo "aes_core setup analysis, $runs runs each, alternating (whole process, loading included):"
report talvo "Talvo load_lib + load_verilog + constraints + report_timing"
report sta "OpenSTA read + link + read_sdc + report_checks"
awk -v tt="$(median talvo 1)" -v st="$(median sta 1)" -v tm="$(median talvo 2)" -v sm="$(median sta 2)" \
  'BEGIN { printf "Talvo / OpenSTA: time %.2f (aim <= 1), memory %.2f (aim <= 1.5), medians\n", tt / st, tm / sm }'
echo "Talvo: $(grep -m1 '^Slack' "$work/talvo.log" || true) $(grep -m1 '^TNS' "$work/talvo.log" || true)"
echo "OpenSTA: $(grep -m1 -i '^wns' "$work/sta.log" || true) $(grep -m1 -i '^tns' "$work/sta.log" || true)"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
