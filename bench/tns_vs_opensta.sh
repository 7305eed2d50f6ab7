#!/usr/bin/env bash
# Total negative slack against OpenSTA (Debian opensta, command sta) on four real designs: picorv32
# on the OSU 0.18 um cells at a 10 ns clock (examples/picorv32), and the TAU 2015 s27, s1494 and
# aes_core with their constraint files, with and without their SPEF where they have one, setup and
# hold. Both programs sum, over the timing endpoints (flip-flop data pins and constrained output
# ports), each endpoint's worst negative slack.
#
# OpenSTA adds the capacitance of the driving output pin to a net's load, this program counts the
# receivers and the wire only. The TAU libraries give their output pins a capacitance (the OSU
# 0.18 um library gives 0), so OpenSTA runs there on copies of the libraries with every output
# pin's capacitance set to 0: the like-for-like figure, which the ratio and the 0.01 % check use.
# Its figure on the libraries as they are is printed beside it.
#
# Hold: Talvo with the Early library alone; OpenSTA with the Early library as its min corner, the
# Late one as its max corner and -analysis_type bc_wc (Early delays at launch and capture).
# SPEF: Talvo's detailed RC mode on the SPEF read for the setup analysis; OpenSTA read_spef.
#
# Usage: bench/tns_vs_opensta.sh   (from the repository root, after a build)
# Prints one line a case; exits 1 when a case differs by more than 0.01 %. Skips (status 0)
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

# A Liberty file with the capacitance of every output pin set to 0.
zero_output_capacitance() { awk -f "$root/tests/tools/zero_output_capacitance.awk" "$1" > "$2"; }

# Talvo's TNS in ns: talvo_tns <analysis longest|shortest> <lef list> <lib> <netlist> <constraints> [spef]
talvo_tns() {
  local analysis=$1 lefs=$2 lib=$3 netlist=$4 constraints=$5 spef=${6:-}
  {
    echo "load_lef $lefs"
    echo "load_lib {{$lib}}"
    echo "load_verilog $netlist"
    echo "source $constraints"
    if [ -n "$spef" ]; then
      echo "load_spef -longest $spef"
      echo "set_timing_RC_mode detailedRC"
    fi
    echo "report_timing -corner 0 -$analysis -backannotate"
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

failed=0
row() {  # row <case> <talvo> <sta like-for-like> <sta as-is>
  awk -v c="$1" -v t="$2" -v s="$3" -v a="$4" 'BEGIN {
    r = s != 0 ? t / s : (t == 0 ? 1 : 0)
    off = r - 1; if (off < 0) off = -off
    printf "%-26s %16.6f %16.6f %10.6f %-6s %16.6f\n", c, t, s, r, off <= 1e-4 ? "ok" : "OFF", a
    exit off <= 1e-4 ? 0 : 1 }' || failed=1
}

printf "%-26s %16s %16s %10s %-6s %16s\n" "design, analysis" "Talvo TNS (ns)" "OpenSTA (ns)" "ratio" "0.01%" \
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
    row "$d setup, SPEF" "$t" "$s" "$a"
  fi
done
exit $failed
