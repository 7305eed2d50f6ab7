#!/usr/bin/env bash
# The contest SDC files of the TAU 2015 s1494, ac97_ctrl and aes_core sourced as they are (object
# lists before the trailing -clock, create_clock's source last, negative output delays), setup and
# hold, every endpoint's slack against OpenSTA (Debian opensta, command sta) reading the same SDC.
#
# Talvo: the Nangate LEFs, the Late library as corner 0 (setup) and the Early one as corner 1
# (hold), `source <design>.sdc`, ideal wires. OpenSTA: read_sdc of the same file, the clocks
# propagated; setup on the Late library, hold with the Early library as min and the Late as max
# corner and -analysis_type bc_wc (Early delays at launch and capture). OpenSTA reads copies of
# the libraries with every output pin's capacitance 0, this program's load model.
#
# Usage: bench/sdc_vs_opensta.sh   (from the repository root, after a build)
# One line a design and analysis: the endpoints of each program, those in common, the largest
# slack difference and how many differ by more than 1 ps. Exits 1 when the endpoint sets differ or
# an endpoint is more than 1 ps off; skips (status 0) without sta; fails without the design data.
set -euo pipefail
. "$(dirname "$0")/shared_data.sh"
opensta_comparison_inputs
bench_workdir talvo_bench_sdc

# Talvo's endpoints of both analyses: "setup|hold endpoint slack_ps" lines.
talvo_endpoints() {
  local d=$1 dir=$tau/$1
  cat > "$work/$d.talvo.tcl" <<EOT
load_lef $nangate
load_lib {{$dir/${d}_Late.lib} {$dir/${d}_Early.lib}}
load_verilog $dir/$d.v
source $dir/$d.sdc
report_timing -corner 0 -longest -backannotate
report_timing -corner 1 -shortest -backannotate
set out [open $work/$d.talvo.ep w]
foreach {analysis side} {setup longest hold shortest} {
  log_output_to_file $work/$d.\$side.list
  list_timing_endpoints -\$side
  close_log_output_file
  set f [open $work/$d.\$side.list]
  regexp {\*\* Timing Endpoints \*\*\n(.*)\$} [read \$f] -> names
  close \$f
  foreach name [regexp -all -inline -line {^$d/\S+\$} \$names] {
    puts \$out "\$analysis [string range \$name [string length $d/] end] [expr {[get_pin_slack \$name -\$side -min] * 1000.0}]"
  }
}
close \$out
exit
EOT
  "$talvo" -no_gui -qamode -f "$work/$d.talvo.tcl" < /dev/null > "$work/$d.talvo.log" 2>&1 || {
    tail -20 "$work/$d.talvo.log" >&2
    echo "ERROR: Talvo failed on $d" >&2
    return 1
  }
}

# OpenSTA's endpoints of one analysis, the same lines: sta_endpoints <design> <setup|hold>
sta_endpoints() {
  local d=$1 analysis=$2 dir=$tau/$1
  {
    if [ "$analysis" = hold ]; then
      echo "read_liberty -min $work/${d}_Early0.lib"
      echo "read_liberty -max $work/${d}_Late0.lib"
    else
      echo "read_liberty $work/${d}_Late0.lib"
    fi
    echo "read_verilog $dir/$d.v"
    echo "link_design $d"
    echo "read_sdc $dir/$d.sdc"
    echo "set_propagated_clock [all_clocks]"
    [ "$analysis" = hold ] && echo "set_operating_conditions -analysis_type bc_wc"
    echo "set_cmd_units -time ps"
    echo "report_checks -path_delay $([ "$analysis" = hold ] && echo min || echo max) -group_count 1000000 -endpoint_count 1 -format end -digits 6"
  } > "$work/$d.$analysis.sta.tcl"
  sta -no_init -no_splash -exit "$work/$d.$analysis.sta.tcl" < /dev/null > "$work/$d.$analysis.sta.log" 2>&1 || {
    tail -20 "$work/$d.$analysis.sta.log" >&2
    echo "ERROR: sta failed on $d" >&2
    return 1
  }
  awk -v a="$analysis" '$2 ~ /^\(/ && $NF ~ /^\((VIOLATED|MET)\)$/ { print a, $1, $(NF-1) }' "$work/$d.$analysis.sta.log"
}

printf "%-20s %8s %8s %8s %14s %10s\n" "design, analysis" Talvo OpenSTA common "largest (ps)" "> 1 ps"
failed=0
for d in s1494 ac97_ctrl aes_core; do
  for corner in Late Early; do
    zero_output_capacitance "$tau/$d/${d}_$corner.lib" "$work/${d}_${corner}0.lib"
  done
  talvo_endpoints "$d"
  { sta_endpoints "$d" setup; sta_endpoints "$d" hold; } > "$work/$d.sta.ep"
  for analysis in setup hold; do
    awk -v a="$analysis" -v c="$d $analysis" '
      FNR == NR { if ($1 == a) t[$2] = $3; next }
      $1 == a { s[$2] = $3 }
      END {
        nt = 0; ns = 0; common = 0; big = 0; worst = 0
        for (n in t) nt++
        for (n in s) { ns++; if (n in t) { common++; d = t[n] - s[n]; if (d < 0) d = -d; if (d > worst) worst = d; if (d > 1) big++ } }
        printf "%-20s %8d %8d %8d %14.4f %10d\n", c, nt, ns, common, worst, big
        exit (nt == ns && common == ns && big == 0) ? 0 : 1
      }' "$work/$d.talvo.ep" "$work/$d.sta.ep" || failed=1
  done
done
exit $failed
