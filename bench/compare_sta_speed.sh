#!/usr/bin/env bash
# The whole process against OpenSTA (Debian opensta, command sta, from scripts/setup) on five real
# designs: load, constraints, setup and hold analysis and their reports, in one process each.
#  - aes_core, ac97_ctrl (TAU 2015): the Nangate LEFs, the Late library as corner 0 (setup) and the
#    Early one as corner 1 (hold), the design's constraints;
#  - picorv32 (examples/picorv32): the OSU 0.18 um LEF and library, a 10 ns clock;
#  - s1494, c7552 (TAU 2015) with their SPEF, read for the setup analysis in detailed RC mode.
# Talvo: load_lef, load_lib, load_verilog, the constraints, [load_spef], report_timing and get_TNS for
# setup and for hold. OpenSTA: read_liberty -min/-max, read_verilog, link_design, read_sdc,
# set_propagated_clock, bc_wc, [read_spef], report_checks for max and min, report_wns, report_tns and the hold WNS and TNS.
# c7552 has no clock: its SDC's virtual clock stays for OpenSTA, Talvo takes the delays without a
# clock; both get its negative output delays clamped to 0, as the other designs' constraint files are.
#
# One warm-up pair, then `pairs` pairs of runs, Talvo then OpenSTA (A B A B ...); per design the
# medians of each program's wall seconds and peak resident memory, and the medians of the pair-by-pair
# ratios Talvo / OpenSTA of the wall, of the CPU seconds (user + system) and of the peak memory, the
# figures that hold when the shared machine's speed drifts. On a loaded machine the wall of a run of
# a second or less swings with the scheduler; its CPU seconds much less. The load average is printed
# first and last.
# Usage: bench/compare_sta_speed.sh [pairs [design ...]]   (from the repository root, after a build;
# default 5 pairs, the five designs). Skips (status 0) without sta; fails when the data are absent.
set -euo pipefail
pairs=${1:-5}
[ $# -gt 0 ] && shift
designs=${*:-aes_core ac97_ctrl picorv32 s1494 c7552}
. "$(dirname "$0")/shared_data.sh"
opensta_comparison_inputs
osulef=$(osu018_lef)
osulib=/usr/share/qflow/tech/osu018/osu018_stdcells.lib
[ -f "$osulib" ] || { echo "ERROR: $osulib not found (qflow-tech-osu018)" >&2; exit 1; }
bench_workdir talvo_bench_speed
. "$(dirname "$0")/measure_runs.sh"

# The scripts of one design: $work/<design>.talvo.tcl and $work/<design>.sta.tcl.
write_scripts() {  # design
  local d=$1 top=$1 lefs late early netlist constraints sdc spef=""
  case $d in
    picorv32)
      lefs=$osulef late=$osulib early=$osulib netlist=$root/examples/picorv32/picorv32_osu018.v
      constraints=$root/examples/picorv32/picorv32.constraints.tcl sdc=$root/examples/picorv32/picorv32.sdc ;;
    c7552)
      lefs=$nangate late=$tau/$d/${d}_Late.lib early=$tau/$d/${d}_Early.lib netlist=$tau/$d/$d.v
      spef=$tau/$d/$d.spef constraints=$work/$d.constraints.tcl sdc=$work/$d.clamped.sdc
      sed -E 's/^(set_output_delay) -[0-9.]+ /\1 0 /' "$tau/$d/$d.sdc" > "$sdc"
      # Talvo's form: no virtual clock (so the port list comes last), set_load for both sides.
      sed -E -e '/^create_clock/d' -e 's/ -clock virtual_clock//' \
        -e 's/^set_load -pin_load ([0-9.]+) (.*)$/set_load \1 -max -pin_load \2\nset_load \1 -min -pin_load \2/' \
        -e 's/  +/ /g' "$sdc" > "$constraints" ;;
    *)
      lefs=$nangate late=$tau/$d/${d}_Late.lib early=$tau/$d/${d}_Early.lib netlist=$tau/$d/$d.v
      constraints=$tau/$d/$d.constraints.tcl sdc=$tau/$d/$d.clamped.sdc
      [ -f "$tau/$d/$d.spef" ] && [ "$d" = s1494 ] && spef=$tau/$d/$d.spef ;;
  esac
  for f in "$late" "$early" "$netlist" "$constraints" "$sdc" ${spef:+"$spef"}; do
    [ -f "$f" ] || { echo "ERROR: $f not found" >&2; exit 1; }
  done
  {
    echo "load_lef $lefs"
    echo "load_lib {{$late} {$early}}"
    echo "load_verilog $netlist"
    echo "source $constraints"
    if [ -n "$spef" ]; then
      echo "load_spef -longest $spef"
      echo "set_timing_RC_mode detailedRC"
    fi
    echo "report_timing -corner 0 -longest -backannotate"
    echo "puts \"TNS [get_TNS -longest]\""
    echo "report_timing -corner 1 -shortest -backannotate"
    echo "puts \"TNS [get_TNS -shortest]\""
    echo "exit"
  } > "$work/$d.talvo.tcl"
  {
    echo "read_liberty -min $early"
    echo "read_liberty -max $late"
    echo "read_verilog $netlist"
    echo "link_design $top"
    echo "read_sdc $sdc"
    echo "set_propagated_clock [all_clocks]"
    echo "set_operating_conditions -analysis_type bc_wc"
    [ -n "$spef" ] && echo "read_spef $spef"
    echo "report_checks -path_delay max"
    echo "report_checks -path_delay min"
    echo "report_wns"
    echo "report_tns"
    echo "puts \"hold wns [sta::worst_slack_cmd min] tns [sta::total_negative_slack_cmd min]\""
    echo "exit"
  } > "$work/$d.sta.tcl"
}

# The median of a column of numbers on stdin.
median_of() {
  sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
MEASURE_CPU=1
printf "%-10s %9s %9s %9s %9s   %-13s %-9s %-13s\n" design "Talvo s" "sta s" "Talvo MiB" "sta MiB" \
  "wall ratio" "cpu ratio" "memory ratio"
for d in $designs; do
  write_scripts "$d"
  rm -f "$work/talvo_$d.runs" "$work/sta_$d.runs"
  for ((i = 0; i <= pairs; i++)); do
    measure "talvo_$d" "$talvo" -no_gui -qamode -f "$work/$d.talvo.tcl"
    measure "sta_$d" sta -no_init -no_splash -exit "$work/$d.sta.tcl"
    if [ "$i" = 0 ]; then  # the warm-up pair
      rm -f "$work/talvo_$d.runs" "$work/sta_$d.runs"
    fi
  done
  [ "$(grep -c '^TNS' "$work/talvo_$d.log")" = 2 ] || { echo "ERROR: Talvo printed no TNS on $d" >&2; exit 1; }
  grep -q "^tns" "$work/sta_$d.log" || { echo "ERROR: OpenSTA printed no TNS on $d" >&2; exit 1; }
  paste "$work/talvo_$d.runs" "$work/sta_$d.runs" > "$work/$d.pairs"
  tw=$(cut -d' ' -f1 "$work/talvo_$d.runs" | median_of)
  sw=$(cut -d' ' -f1 "$work/sta_$d.runs" | median_of)
  tm=$(cut -d' ' -f2 "$work/talvo_$d.runs" | median_of)
  sm=$(cut -d' ' -f2 "$work/sta_$d.runs" | median_of)
  rw=$(awk '{ print $1 / $5 }' "$work/$d.pairs" | median_of)
  rm=$(awk '{ print $2 / $6 }' "$work/$d.pairs" | median_of)
  rc=$(awk '{ print ($3 + $4) / ($7 + $8 > 0 ? $7 + $8 : 0.01) }' "$work/$d.pairs" | median_of)
  awk -v d="$d" -v tw="$tw" -v sw="$sw" -v tm="$tm" -v sm="$sm" -v rw="$rw" -v rc="$rc" -v rm="$rm" 'BEGIN {
    printf "%-10s %9.2f %9.2f %9.1f %9.1f   %-13s %-9.2f %-13s\n", d, tw, sw, tm / 1024, sm / 1024,
      sprintf("%.2f", rw) (rw <= 0.5 ? "" : " (>0.5)"), rc, sprintf("%.2f", rm) (rm <= 1.0 ? "" : " (>1.0)") }'
done
echo "($pairs pairs after a warm-up pair; medians of each program's runs and of the pair-by-pair ratios)"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
