#!/usr/bin/env bash
# Total negative slack against OpenSTA (Debian opensta, command sta) on four real designs: picorv32
# on the OSU 0.18 um cells at a 10 ns clock (examples/picorv32), and the TAU 2015 s27, s1494 and
# aes_core with their constraint files, with and without their SPEF where they have one, setup and
# hold, and TAU c432 with input and output delays but no clock (below). Both programs sum, over
# the timing endpoints (flip-flop data pins and constrained output ports), each endpoint's worst
# negative slack.
#
# OpenSTA adds the capacitance of the driving output pin to a net's load, this program counts the
# receivers and the wire only. The TAU libraries give their output pins a capacitance (the OSU
# 0.18 um library gives 0), so OpenSTA runs there on copies of the libraries with every output
# pin's capacitance set to 0: the like-for-like figure, which the ratio and the check use.
# Its figure on the libraries as they are is printed beside it.
#
# Hold: Talvo with the Early library alone; OpenSTA with the Early library as its min corner, the
# Late one as its max corner and -analysis_type bc_wc (Early delays at launch and capture).
# SPEF: Talvo's detailed RC mode on the SPEF read for the analysis timed (load_spef -longest for
# setup, -shortest for hold); OpenSTA read_spef. Rows with a SPEF are checked at 0.5 %: the two
# programs reduce the RC networks to driver loads in their own ways.
#
# Usage: bench/tns_vs_opensta.sh   (from the repository root, after a build)
# Prints one line a case; exits 1 when a case differs by more than its tolerance. Skips (status 0)
# without sta; fails when the design data are absent.
set -euo pipefail
. "$(dirname "$0")/shared_data.sh"
skip_without_sta
root=$(cd "$(dirname "$0")/.." && pwd)
talvo=$(talvo_binary) || exit 1
tau=$(dirname "$(shared_data_file tau2015/REFERENCE.md)")
nangate=$(nangate45_lefs)
osulef=$(osu018_lef)
osulib=/usr/share/qflow/tech/osu018/osu018_stdcells.lib
[ -f "$osulib" ] || { echo "ERROR: $osulib not found (qflow-tech-osu018)" >&2; exit 1; }
pico=$root/examples/picorv32

work=$(mktemp -d /tmp/talvo_bench_tns.XXXXXX)
trap 'rm -rf "$work"' EXIT

# Talvo's TNS in ns: talvo_tns <analysis longest|shortest> <lef list> <lib> <netlist> <constraints> [spef]
talvo_tns() {
  local analysis=$1 lefs=$2 lib=$3 netlist=$4 constraints=$5 spef=${6:-}
  {
    echo "load_lef $lefs"
    echo "load_lib {{$lib}}"
    echo "load_verilog $netlist"
    echo "source $constraints"
    if [ -n "$spef" ]; then
      echo "load_spef -$analysis $spef"
      echo "set_timing_RC_mode detailedRC"
    fi
    echo "report_timing -corner 0 -$analysis $talvo_report"
    echo "puts \"TNS [get_TNS -$analysis]\""
    echo "exit"
  } > "$work/talvo.tcl"
  "$talvo" -no_gui -qamode -f "$work/talvo.tcl" < /dev/null > "$work/talvo.log" 2>&1 || {
    tail -20 "$work/talvo.log" >&2
    echo "ERROR: Talvo failed on $netlist" >&2
    return 1
  }
  sed -n 's/^TNS //p' "$work/talvo.log" | tail -1
}

# OpenSTA's TNS in ns (it answers in seconds): sta_tns <max|min> <top> <netlist> <sdc> <max lib> [min lib] [spef]
sta_tns() {
  local corner=$1 top=$2 netlist=$3 sdc=$4 maxlib=$5 minlib=${6:-} spef=${7:-}
  {
    if [ -n "$minlib" ]; then
      # In this order: the max corner read after the min one leaves the min corner without delays.
      echo "read_liberty -min $minlib"
      echo "read_liberty -max $maxlib"
    else
      echo "read_liberty $maxlib"
    fi
    echo "read_verilog $netlist"
    echo "link_design $top"
    echo "read_sdc $sdc"
    echo "set_propagated_clock [all_clocks]"
    [ -n "$minlib" ] && echo "set_operating_conditions -analysis_type bc_wc"
    [ -n "$spef" ] && echo "read_spef $spef"
    echo "puts \"TNS [format %.9f [expr {[sta::total_negative_slack_cmd $corner] * 1e9}]]\""
  } > "$work/sta.tcl"
  sta -no_init -no_splash -exit "$work/sta.tcl" < /dev/null > "$work/sta.log" 2>&1 || {
    tail -20 "$work/sta.log" >&2
    echo "ERROR: sta failed on $netlist" >&2
    return 1
  }
  sed -n 's/^TNS //p' "$work/sta.log" | tail -1
}

# The switches of Talvo's report after the analysis and side (the unclocked rows time without).
talvo_report=-backannotate

failed=0
row() {  # row <case> <talvo> <sta like-for-like> <sta as-is> [tolerance, 1e-4 when absent]
  awk -v c="$1" -v t="$2" -v s="$3" -v a="$4" -v tol="${5:-1e-4}" 'BEGIN {
    r = s != 0 ? t / s : (t == 0 ? 1 : 0)
    off = r - 1; if (off < 0) off = -off
    printf "%-26s %16.6f %16.6f %10.6f %-6s %16.6f\n", c, t, s, r, off <= tol ? "ok" : "OFF", a
    exit off <= tol ? 0 : 1 }' || failed=1
}

printf "%-26s %16s %16s %10s %-6s %16s\n" "design, analysis" "Talvo TNS (ns)" "OpenSTA (ns)" "ratio" "check" \
  "OpenSTA as-is"

# picorv32: the OSU library's output pins have no capacitance, so the library serves both sides.
t=$(talvo_tns longest "$osulef" "$osulib" "$pico/picorv32_osu018.v" "$pico/picorv32.constraints.tcl")
s=$(sta_tns max picorv32 "$pico/picorv32_osu018.v" "$pico/picorv32.sdc" "$osulib")
row "picorv32 setup" "$t" "$s" "$s"
t=$(talvo_tns shortest "$osulef" "$osulib" "$pico/picorv32_osu018.v" "$pico/picorv32.constraints.tcl")
s=$(sta_tns min picorv32 "$pico/picorv32_osu018.v" "$pico/picorv32.sdc" "$osulib")
row "picorv32 hold" "$t" "$s" "$s"

for d in s27 s1494 aes_core; do
  dir=$tau/$d
  zero_output_capacitance "$dir/${d}_Late.lib" "$work/${d}_Late0.lib"
  zero_output_capacitance "$dir/${d}_Early.lib" "$work/${d}_Early0.lib"
  t=$(talvo_tns longest "$nangate" "$dir/${d}_Late.lib" "$dir/$d.v" "$dir/$d.constraints.tcl")
  s=$(sta_tns max "$d" "$dir/$d.v" "$dir/$d.clamped.sdc" "$work/${d}_Late0.lib")
  a=$(sta_tns max "$d" "$dir/$d.v" "$dir/$d.clamped.sdc" "$dir/${d}_Late.lib")
  row "$d setup" "$t" "$s" "$a"
  t=$(talvo_tns shortest "$nangate" "$dir/${d}_Early.lib" "$dir/$d.v" "$dir/$d.constraints.tcl")
  s=$(sta_tns min "$d" "$dir/$d.v" "$dir/$d.clamped.sdc" "$work/${d}_Late0.lib" "$work/${d}_Early0.lib")
  a=$(sta_tns min "$d" "$dir/$d.v" "$dir/$d.clamped.sdc" "$dir/${d}_Late.lib" "$dir/${d}_Early.lib")
  row "$d hold" "$t" "$s" "$a"
  if [ -f "$dir/$d.spef" ]; then
    t=$(talvo_tns longest "$nangate" "$dir/${d}_Late.lib" "$dir/$d.v" "$dir/$d.constraints.tcl" "$dir/$d.spef")
    s=$(sta_tns max "$d" "$dir/$d.v" "$dir/$d.clamped.sdc" "$work/${d}_Late0.lib" "" "$dir/$d.spef")
    a=$(sta_tns max "$d" "$dir/$d.v" "$dir/$d.clamped.sdc" "$dir/${d}_Late.lib" "" "$dir/$d.spef")
    row "$d setup, SPEF" "$t" "$s" "$a" 5e-3
    t=$(talvo_tns shortest "$nangate" "$dir/${d}_Early.lib" "$dir/$d.v" "$dir/$d.constraints.tcl" "$dir/$d.spef")
    s=$(sta_tns min "$d" "$dir/$d.v" "$dir/$d.clamped.sdc" "$work/${d}_Late0.lib" "$work/${d}_Early0.lib" "$dir/$d.spef")
    a=$(sta_tns min "$d" "$dir/$d.v" "$dir/$d.clamped.sdc" "$dir/${d}_Late.lib" "$dir/${d}_Early.lib" "$dir/$d.spef")
    row "$d hold, SPEF" "$t" "$s" "$a" 5e-3
  fi
done

# An unclocked combinational design: TAU c432 with an input delay of 0, an output delay of 50 ps and
# no clock, timed by Talvo as the usual script does (report_timing -corner 0 -<side>, no
# back-annotation): one capture at time 0. OpenSTA times only clocked paths: it gets a virtual
# clock of 1,000 ps and the output delay (max) a period later, so that its required times are the
# same. Every hold slack is positive here (no negative delays): that row checks 0 against 0.
d=c432
dir=$tau/$d
zero_output_capacitance "$dir/${d}_Late.lib" "$work/${d}_Late0.lib"
zero_output_capacitance "$dir/${d}_Early.lib" "$work/${d}_Early0.lib"
printf '%s\n' 'set_input_delay 0 [all_inputs]' 'set_output_delay 50 [all_outputs]' > "$work/unclocked.constraints.tcl"
printf '%s\n' 'create_clock -name vclk -period 1000' 'set_input_delay 0 -clock vclk [all_inputs]' \
  'set_output_delay -max 1050 -clock vclk [all_outputs]' 'set_output_delay -min 50 -clock vclk [all_outputs]' \
  > "$work/unclocked.sdc"
talvo_report=
t=$(talvo_tns longest "$nangate" "$dir/${d}_Late.lib" "$dir/$d.v" "$work/unclocked.constraints.tcl")
s=$(sta_tns max "$d" "$dir/$d.v" "$work/unclocked.sdc" "$work/${d}_Late0.lib")
a=$(sta_tns max "$d" "$dir/$d.v" "$work/unclocked.sdc" "$dir/${d}_Late.lib")
row "$d unclocked setup" "$t" "$s" "$a"
t=$(talvo_tns shortest "$nangate" "$dir/${d}_Early.lib" "$dir/$d.v" "$work/unclocked.constraints.tcl")
s=$(sta_tns min "$d" "$dir/$d.v" "$work/unclocked.sdc" "$work/${d}_Late0.lib" "$work/${d}_Early0.lib")
a=$(sta_tns min "$d" "$dir/$d.v" "$work/unclocked.sdc" "$dir/${d}_Late.lib" "$dir/${d}_Early.lib")
row "$d unclocked hold" "$t" "$s" "$a"
exit $failed
