#!/usr/bin/env bash
# Power against OpenSTA (Debian opensta, command sta) in the same run.
#  - multiplier and mem_ctrl (EPFL, OSU 0.18 um): sta's read_liberty + read_verilog + link_design,
#    then report_power timed alone; Talvo's load_lef + load_lib + load_verilog + compute_delay,
#    then report_total_leakage_power + report_total_switching_power timed alone (Tcl `time`, one
#    run each, microseconds), with both leakage totals and the ratio of the times.
#  - a seeded forest of ~20,000 OSU inverters and buffers (bench/gen_power_forest.py), every input
#    toggling at 2.3e8/s in sta (which keeps the rate through inverters and buffers) and every output
#    at 0.23/ns in Talvo (no SAIF): both switching totals, their difference in percent, and Talvo's
#    difference from the generator's own 0.5 V^2 sum(Cl a).
#  - the sequential TAU 2015 designs s27, s1196, s1494, ac97_ctrl and aes_core (Nangate cells, a
#    clock tree of CLKBUF cells, flip-flops with an unconnected Q or QN) on their Late library and
#    constraints: switching totals of both and their ratio. Data pins toggle at 0.23/ns in Talvo
#    (no SAIF) and in sta too (set_power_activity -global, whose activity sta reads per period of
#    the clock when the design has one: 0.23 times the period in ns); the clock network at its
#    clock's own rate in both. sta runs on a copy of the library with every output pin's
#    capacitance 0 (Talvo's load model), like for like.
# Usage: bench/compare_power.sh   (from the repository root, after a build)
# Skips (status 0) without sta; fails when the design data is absent.
set -euo pipefail
. "$(dirname "$0")/shared_data.sh"
skip_without_sta
lef=tests/data/osu/osu018_stdcells.lef
lib=tests/data/osu/osu018_stdcells.lib
talvo=$(talvo_binary) || exit 1
work=$(mktemp -d /tmp/talvo_bench_power.XXXXXX)
trap 'rm -rf "$work"' EXIT

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for d in multiplier mem_ctrl; do
  v=$(shared_data_file "epfl/${d}_osu018.v")
  cat > "$work/talvo.tcl" <<EOT
load_lef $lef
load_lib $lib
load_verilog $v
compute_delay -corner 0 -longest
puts "POWERTIME [time {report_total_leakage_power; report_total_switching_power}]"
exit
EOT
  cat > "$work/sta.tcl" <<EOT
read_liberty $lib
read_verilog $v
link_design $d
puts "POWERTIME [time {report_power -digits 8}]"
exit
EOT
  "$talvo" -no_gui -qamode -f "$work/talvo.tcl" > "$work/talvo.log" 2>&1
  sta -no_init -exit "$work/sta.tcl" > "$work/sta.log" 2>&1
  t_talvo=$(sed -n 's/^POWERTIME \([0-9]*\) .*/\1/p' "$work/talvo.log")
  t_sta=$(sed -n 's/^POWERTIME \([0-9]*\) .*/\1/p' "$work/sta.log")
  leak_talvo=$(sed -n 's/^INFO: Total Leakage Power: //p' "$work/talvo.log")
  leak_sta=$(awk '/^Total/ {print $4}' "$work/sta.log")
  echo "$d: leakage Talvo ${leak_talvo} nW, sta ${leak_sta} W;" \
    "time Talvo ${t_talvo} us (leakage + switching), sta ${t_sta} us (report_power)," \
    "ratio $(awk -v a="$t_talvo" -v b="$t_sta" 'BEGIN {printf "%.4f", a / b}')"
done

expected=$(python3 "$(dirname "$0")/gen_power_forest.py" "$lib" "$work/forest.v" 20000 1 0.01 0.23 |
  sed -n 's/^expected_switching_mW //p')
cat > "$work/talvo.tcl" <<EOT
load_lef $lef
load_lib $lib
load_verilog $work/forest.v
set_load 0.01 -max -pin_load [all_outputs]
compute_delay -corner 0 -longest
report_total_switching_power
exit
EOT
cat > "$work/sta.tcl" <<EOT
read_liberty $lib
read_verilog $work/forest.v
link_design forest
set_load 0.01 [all_outputs]
set_power_activity -input -activity 2.3e8 -duty 0.5
report_power -digits 8
exit
EOT
"$talvo" -no_gui -qamode -f "$work/talvo.tcl" > "$work/talvo.log" 2>&1
sta -no_init -exit "$work/sta.tcl" > "$work/sta.log" 2>&1
sw_talvo=$(sed -n 's/^INFO: Total Switching Power: //p' "$work/talvo.log")
sw_sta=$(awk '/^Total/ {print $3}' "$work/sta.log")
awk -v t="$sw_talvo" -v s="$sw_sta" -v e="$expected" 'BEGIN {
  printf "forest: switching Talvo %s mW, sta %.6f mW (%.4f%%), generator %.9f mW (Talvo - generator %.2e mW)\n",
    t, s * 1000, (t - s * 1000) / (s * 1000) * 100, e, t - e }'

tau=$(dirname "$(shared_data_file tau2015/REFERENCE.md)")
for d in s27 s1196 s1494 ac97_ctrl aes_core; do
  dir=$tau/$d
  zero_output_capacitance "$dir/${d}_Late.lib" "$work/${d}_Late0.lib"
  period_ps=$(sed -n 's/^create_clock -period \([0-9.]*\) .*/\1/p' "$dir/$d.clamped.sdc")
  cat > "$work/talvo.tcl" <<EOT
load_lib {{$dir/${d}_Late.lib}}
load_verilog $dir/$d.v
source $dir/$d.constraints.tcl
compute_delay -corner 0 -longest
report_total_switching_power
exit
EOT
  cat > "$work/sta.tcl" <<EOT
read_liberty $work/${d}_Late0.lib
read_verilog $dir/$d.v
link_design $d
read_sdc $dir/$d.clamped.sdc
set_power_activity -global -activity $(awk -v p="$period_ps" 'BEGIN { print 0.23 * p / 1000 }') -duty 0.5
report_power -digits 8
exit
EOT
  status=0
  "$talvo" -no_gui -qamode -f "$work/talvo.tcl" < /dev/null > "$work/talvo.log" 2>&1 || status=$?
  sta -no_init -exit "$work/sta.tcl" < /dev/null > "$work/sta.log" 2>&1
  sw_talvo=$(sed -n 's/^INFO: Total Switching Power: //p' "$work/talvo.log")
  sw_sta=$(awk '/^Total/ {print $3}' "$work/sta.log")
  awk -v d="$d" -v t="$sw_talvo" -v s="$sw_sta" -v st="$status" \
    -v e="$(grep -c '^ERROR' "$work/talvo.log" || true)" 'BEGIN {
    printf "%s: switching Talvo %s mW (exit %d, %d ERROR lines), sta %.6f mW, ratio %.6f\n",
      d, t, st, e, s * 1000, t / (s * 1000) }'
done
