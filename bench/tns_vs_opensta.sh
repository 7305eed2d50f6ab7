#!/usr/bin/env bash
# Timing against OpenSTA (Debian opensta, command sta), endpoint by endpoint, on real designs:
# picorv32 on the OSU 0.18 um cells at a 10 ns clock (examples/picorv32), the TAU 2015 designs
# with their constraint files (usb_phy_ispd with its contest SDC), with and without their SPEF,
# setup and hold, and rows made to look like designs the tests never see:
#  - hold with SPEF (s27, s1196, s1494, simple) and setup with SPEF where a design has one;
#  - a second sequential design with XOR/XNOR cells (non-unate arcs): TAU ac97_ctrl (123 of them
#    on the Nangate cells); the OSU rows with XOR cells are picorv32 and the EPFL multiplier;
#  - unclocked combinational designs with input and output delays, timed with
#    `report_timing -corner 0 -longest|-shortest` and `get_TNS` as a user types them: the EPFL
#    adder and multiplier with `set_input_delay 0 [all_inputs]; set_output_delay 0 [all_outputs]`,
#    and the TAU c17, c432, c1355, c6288 and c7552 with the input and output delays, transitions
#    and loads of their SDC, with and without SPEF;
#  - picorv32 after five netlist edits (a cell type set, a buffer after a flip-flop, an upsize, a
#    buffer after a gate, a downsize), each followed by compute_delay/compute_slack -incremental,
#    against OpenSTA on the netlist save_verilog wrote after the edits.
# Each row gives both TNS, their ratio, the endpoints compared, the count of endpoints more than
# 1 ps apart and the largest endpoint difference; a row fails when the TNS differ by more than
# 0.01 %, an endpoint by more than 1 ps, or an endpoint of OpenSTA has no slack in Talvo. A row
# with SPEF also gives OpenSTA's TNS with its reduced-order calculator (set_delay_calculator
# arnoldi); its default one takes each wire's Elmore delay and hands the driver's slew on.
#
# OpenSTA adds the capacitance of the driving output pin to a net's load, this program counts the
# receivers and the wire only. The TAU libraries give their output pins a capacitance (the OSU
# 0.18 um library gives 0), so OpenSTA runs there on copies of the libraries with every output
# pin's capacitance set to 0: the like-for-like figure, which the checks use. Its TNS on the
# libraries as they are is printed beside it.
#
# Hold: Talvo with the Early library alone; OpenSTA with the Early library as its min corner, the
# Late one as its max corner and -analysis_type bc_wc (Early delays at launch and capture).
# SPEF: Talvo's detailed RC mode on the SPEF loaded for the analysis of the row (load_spef
# -longest or -shortest); OpenSTA read_spef.
# Unclocked designs: Talvo times an input delay from 0 and requires an output at 0 minus its
# output delay. OpenSTA has no clockless required time, so it gets a virtual clock of period P
# with the output's setup delay raised by P: the same required time, 0 minus the delay. The TAU
# combinational SDCs measure their delays from a virtual clock that Talvo's create_clock (which
# needs a source) cannot make; they are converted that way, with negative delays set to 0 as in
# the TAU <design>.clamped.sdc files.
#
# Usage: bench/tns_vs_opensta.sh   (from the repository root, after a build; about 3 minutes)
#   KEEP=<dir> keeps the scripts, logs and endpoint lists there; TALVO_BINARY as for the other benches.
# Prints one line a case; exits 1 when a case fails. Skips (status 0) without sta; fails when the
# design data are absent.
set -euo pipefail
. "$(dirname "$0")/shared_data.sh"
opensta_comparison_inputs
epfl=$(dirname "$(shared_data_file epfl/LICENSE.EPFL)")
osulef=$(osu018_lef)
osulib=/usr/share/qflow/tech/osu018/osu018_stdcells.lib
[ -f "$osulib" ] || { echo "ERROR: $osulib not found (qflow-tech-osu018)" >&2; exit 1; }
pico=$root/examples/picorv32
bench_workdir talvo_bench_tns

# The Tcl that loads a design for Talvo: talvo_load <lef list or ""> <lib> <netlist> <constraints>
# [<-longest|-shortest> <spef>]
talvo_load() {
  [ -n "$1" ] && echo "load_lef $1"
  echo "load_lib {{$2}}"
  echo "load_verilog $3"
  echo "source $4"
  if [ -n "${6:-}" ]; then
    echo "load_spef $5 $6"
    echo "set_timing_RC_mode detailedRC"
  fi
}

# The Tcl that times a loaded design and prints "TNS <ns>": the full analysis the rows of the
# sequential designs use, or the switches a user of an unclocked design types.
talvo_full_timing() { echo "report_timing -corner 0 -$1 -backannotate"; echo "puts \"TNS [get_TNS -$1]\""; }
talvo_user_timing() {
  echo "report_timing -corner 0 -$1"
  if [ "$1" = longest ]; then echo 'puts "TNS [get_TNS]"'; else echo 'puts "TNS [get_TNS -shortest]"'; fi
}

# Runs Talvo on a case: talvo_case <name> <longest|shortest> <top> <Tcl file: load and time>.
# Leaves $work/<name>.talvo.ep (endpoint, worst slack in ps, top module stripped; NA without a
# slack) and prints the TNS in ns. The endpoints come from a first run (list_timing_endpoints
# prints them); a second run asks each one's slack.
talvo_case() {
  local name=$1 sw=-$2 top=$3 body=$4 w=$work/$1
  { cat "$body"; echo "list_timing_endpoints $sw"; echo exit; } > "$w.talvo1.tcl"
  "$talvo" -no_gui -qamode -f "$w.talvo1.tcl" < /dev/null > "$w.talvo1.log" 2>&1 || {
    tail -20 "$w.talvo1.log" >&2; echo "ERROR: Talvo failed on $name" >&2; return 1; }
  awk '/\*\* Timing Endpoints \*\*/ { on = 1; next } on && /^(INFO|WARNING|ERROR)/ { on = 0 }
       on && NF == 1 { print $1 }' "$w.talvo1.log" > "$w.eplist"
  {
    cat "$body"
    echo "set f [open {$w.eplist}]"
    echo "while {[gets \$f ep] >= 0} {"
    echo "  if {[catch {get_pin_slack \$ep $sw -min} x]} { set x NA }"
    echo "  puts \"EP \$ep \$x\""
    echo "}"
    echo exit
  } > "$w.talvo2.tcl"
  "$talvo" -no_gui -qamode -f "$w.talvo2.tcl" < /dev/null > "$w.talvo2.log" 2>&1 || {
    tail -20 "$w.talvo2.log" >&2; echo "ERROR: Talvo failed on $name" >&2; return 1; }
  awk -v top="$top/" '/^EP / { n = $2; gsub(/\\/, "", n); if (index(n, top) == 1) n = substr(n, length(top) + 1)
       if ($3 ~ /^-?[0-9.]+(e[-+]?[0-9]+)?$/ && ($3 < 0 ? -$3 : $3) < 1e30) printf "%s %.6f\n", n, $3 * 1000
       else print n, "NA" }' "$w.talvo2.log" > "$w.talvo.ep"
  local t
  t=$(sed -n 's/^TNS //p' "$w.talvo1.log" | tail -1)
  echo "${t:-NA}"
}

# The Tcl that loads a design for OpenSTA: sta_load <top> <netlist> <sdc> <max lib> [min lib] [spef]
sta_load() {
  if [ -n "${5:-}" ]; then
    # In this order: the max corner read after the min one leaves the min corner without delays.
    echo "read_liberty -min $5"
    echo "read_liberty -max $4"
  else
    echo "read_liberty $4"
  fi
  echo "read_verilog $2"
  echo "link_design $1"
  echo "read_sdc $3"
  echo "set_propagated_clock [all_clocks]"
  [ -n "${5:-}" ] && echo "set_operating_conditions -analysis_type bc_wc"
  [ -n "${6:-}" ] && echo "read_spef $6"
  return 0
}

# Runs OpenSTA on a case: sta_case <name> <max|min> <Tcl file: load>. Leaves
# $work/<name>.sta.ep (endpoint, slack in ps) unless <name> is "-", and prints the TNS in ns (it
# answers in seconds).
sta_case() {
  local name=$1 pd=$2 body=$3 w=$work/$1
  [ "$name" = - ] && w=$work/asis
  {
    cat "$body"
    echo "puts \"TNS [format %.9f [expr {[sta::total_negative_slack_cmd $pd] * 1e9}]]\""
    if [ "$name" != - ]; then
      echo "set_cmd_units -time ps"
      echo "report_checks -path_delay $pd -group_count 1000000 -endpoint_count 1 -format end -digits 6"
    fi
  } > "$w.sta.tcl"
  sta -no_init -no_splash -exit "$w.sta.tcl" < /dev/null > "$w.sta.log" 2>&1 || {
    tail -20 "$w.sta.log" >&2; echo "ERROR: sta failed on $name" >&2; return 1; }
  [ "$name" = - ] || awk '/^----/ { on = 1; next }
       on && NF >= 4 && $NF ~ /VIOLATED|MET/ { n = $1; gsub(/\\/, "", n); print n, $(NF - 1) }' \
       "$w.sta.log" > "$w.sta.ep"
  sed -n 's/^TNS //p' "$w.sta.log" | tail -1
}

failed=0
# One line of the table: row <label> <name> <Talvo TNS> <OpenSTA TNS> <OpenSTA as-is TNS or ->
# [<OpenSTA arnoldi TNS>]
row() {
  awk -v c="$1" -v t="$3" -v s="$4" -v a="$5" -v n="${6:--}" -v tf="$work/$2.talvo.ep" -v sf="$work/$2.sta.ep" 'BEGIN {
    while ((getline l < tf) > 0) { split(l, w, " "); tv[w[1]] = w[2] }
    common = 0; big = 0; missing = 0; maxd = 0; maxn = "-"
    while ((getline l < sf) > 0) {
      split(l, w, " ")
      if (!(w[1] in tv) || tv[w[1]] == "NA") { missing++; continue }
      common++; d = tv[w[1]] - w[2]; ad = d < 0 ? -d : d
      if (ad > 1) big++
      if (ad > maxd || maxn == "-") { maxd = ad; maxn = w[1]; maxs = d }
    }
    num = "^-?[0-9.]+([eE][-+]?[0-9]+)?$"
    tok = t ~ num && s ~ num && (t < 0 ? -t : t) < 1e30
    r = !tok ? 0 : (s + 0 != 0 ? t / s : (t + 0 == 0 ? 1 : 0))
    off = r - 1; if (off < 0) off = -off
    if (t ~ num) t = sprintf("%.6f", t)
    if (s ~ num) s = sprintf("%.6f", s)
    if (a ~ num) a = sprintf("%.6f", a)
    if (n ~ num) n = sprintf("%.6f", n)
    ok = tok && off <= 1e-4 && big == 0 && missing == 0 && common > 0
    printf "%-30s %16s %16s %10.6f %6d %5d %5d %10.4f %-4s %16s %16s\n", c, t, s, r, common, missing, big,
      maxn == "-" ? 0 : maxs, ok ? "ok" : "OFF", a, n
    exit ok ? 0 : 1 }' || failed=1
}

printf "%-30s %16s %16s %10s %6s %5s %5s %10s %-4s %16s %16s\n" "design, analysis" "Talvo TNS (ns)" "OpenSTA (ns)" \
  "ratio" "endpts" "no sl" ">1ps" "max d (ps)" "" "OpenSTA as-is" "OpenSTA arnoldi"

# case <label> <name> <longest|shortest> <top> <Talvo Tcl> <OpenSTA Tcl> [OpenSTA as-is Tcl]
# A case whose OpenSTA Tcl reads a SPEF is timed by OpenSTA's arnoldi calculator as well.
case_row() {
  local label=$1 name=$2 an=$3 top=$4 tb=$5 sb=$6 ab=${7:-} pd=max t s a=- n=-
  [ "$an" = shortest ] && pd=min
  t=$(talvo_case "$name" "$an" "$top" "$tb")
  s=$(sta_case "$name" "$pd" "$sb")
  [ -n "$ab" ] && a=$(sta_case - "$pd" "$ab")
  if grep -q '^read_spef ' "$sb"; then
    { cat "$sb"; echo "set_delay_calculator arnoldi"; } > "$work/$name.arnoldi.tcl"
    n=$(sta_case - "$pd" "$work/$name.arnoldi.tcl")
  fi
  row "$label" "$name" "$t" "$s" "$a" "$n"
}

# picorv32: the OSU library's output pins have no capacitance, so the library serves both sides.
talvo_load "$osulef" "$osulib" "$pico/picorv32_osu018.v" "$pico/picorv32.constraints.tcl" > "$work/pico.load.tcl"
sta_load picorv32 "$pico/picorv32_osu018.v" "$pico/picorv32.sdc" "$osulib" > "$work/pico.sta.load.tcl"
for an in longest shortest; do
  { cat "$work/pico.load.tcl"; talvo_full_timing $an; } > "$work/pico_$an.tcl"
  case_row "picorv32 $( [ $an = longest ] && echo setup || echo hold)" "pico_$an" $an picorv32 \
    "$work/pico_$an.tcl" "$work/pico.sta.load.tcl"
done

# picorv32 after five edits on and beside its worst path, each timed incrementally as a user
# would between edits; OpenSTA times the netlist written after the last one.
edits=(
  "eco_set_component_libcell_type -component picorv32/_9711_ -type INVX8 -overlapsmethod 0"
  "eco_insert_buffer BUFX4 -from picorv32/_19423_/Q"
  "eco_upsize_component picorv32/_10000_"
  "eco_insert_buffer BUFX2 -from picorv32/_15926_/Y"
  "eco_downsize_component picorv32/_9711_"
)
{
  cat "$work/pico.load.tcl"
  talvo_full_timing longest
  for e in "${edits[@]}"; do
    echo "$e"
    echo "compute_delay -corner 0 -longest -incremental"
    echo "compute_slack -corner 0 -longest -backannotate -incremental"
  done
  echo "save_verilog $work/picorv32_edited.v"
  echo 'puts "TNS [get_TNS -longest]"'
} > "$work/pico_edits.tcl"
t=$(talvo_case pico_edits longest picorv32 "$work/pico_edits.tcl")
sta_load picorv32 "$work/picorv32_edited.v" "$pico/picorv32.sdc" "$osulib" > "$work/pico_edits.sta.load.tcl"
s=$(sta_case pico_edits max "$work/pico_edits.sta.load.tcl")
row "picorv32 setup, 5 edits incr." pico_edits "$t" "$s" -

# A TAU design: tau_rows <design> <lef list or ""> <analyses...>, an analysis being setup, hold,
# setup_spef or hold_spef. <design>.constraints.tcl for Talvo, <design>.clamped.sdc for OpenSTA; a
# design without them has its contest SDC read as it is by both.
tau_rows() {
  local d=$1 lefs=$2 dir=$tau/$1 a an pd side spef lib label tcl sdc
  shift 2
  tcl=$dir/$d.constraints.tcl sdc=$dir/$d.clamped.sdc
  [ -f "$tcl" ] || tcl=$dir/$d.sdc sdc=$dir/$d.sdc
  zero_output_capacitance "$dir/${d}_Late.lib" "$work/${d}_Late0.lib"
  zero_output_capacitance "$dir/${d}_Early.lib" "$work/${d}_Early0.lib"
  for a in "$@"; do
    spef=; label="$d ${a%_spef}"
    case $a in *_spef) spef=$dir/$d.spef; label="$label, SPEF" ;; esac
    if [ "${a%_spef}" = setup ]; then
      an=longest; lib=$dir/${d}_Late.lib
      sta_load "$d" "$dir/$d.v" "$sdc" "$work/${d}_Late0.lib" "" "$spef" > "$work/$d.$a.sta.tcl"
      sta_load "$d" "$dir/$d.v" "$sdc" "$dir/${d}_Late.lib" "" "$spef" > "$work/$d.$a.asis.tcl"
    else
      an=shortest; lib=$dir/${d}_Early.lib
      sta_load "$d" "$dir/$d.v" "$sdc" "$work/${d}_Late0.lib" "$work/${d}_Early0.lib" "$spef" \
        > "$work/$d.$a.sta.tcl"
      sta_load "$d" "$dir/$d.v" "$sdc" "$dir/${d}_Late.lib" "$dir/${d}_Early.lib" "$spef" \
        > "$work/$d.$a.asis.tcl"
    fi
    { talvo_load "$lefs" "$lib" "$dir/$d.v" "$tcl" "-$an" "$spef"; talvo_full_timing $an; } \
      > "$work/$d.$a.tcl"
    case_row "$label" "${d}_$a" $an "$d" "$work/$d.$a.tcl" "$work/$d.$a.sta.tcl" "$work/$d.$a.asis.tcl"
  done
}
tau_rows s27 "$nangate" setup hold setup_spef hold_spef
tau_rows s1196 "$nangate" setup hold setup_spef hold_spef
tau_rows s1494 "$nangate" setup hold setup_spef hold_spef
# simple has cells of its own whose names the Nangate LEF gives other pins: no LEF.
tau_rows simple "" setup hold setup_spef hold_spef
tau_rows ac97_ctrl "$nangate" setup hold
tau_rows aes_core "$nangate" setup hold
# usb_phy_ispd: the contest's own cells, no LEF; its SDC as it is.
tau_rows usb_phy_ispd "" setup hold setup_spef hold_spef

# Unclocked EPFL designs on the OSU cells: every input at 0, every output required at 0.
cat > "$work/io0.tcl" <<EOT
set_input_delay 0 [all_inputs]
set_output_delay 0 [all_outputs]
EOT
for d in adder multiplier; do
  v=$epfl/${d}_osu018.v
  [ $d = adder ] && v=$root/examples/adder_osu018.v
  top=$(sed -n 's/^module \([A-Za-z0-9_]*\).*/\1/p' "$v" | tail -1)
  {
    echo "create_clock -name vclk -period 1000"
    echo "set_input_delay 0 -clock vclk [all_inputs]"
    echo "set_output_delay 1000 -max -clock vclk [all_outputs]"
    echo "set_output_delay 0 -min -clock vclk [all_outputs]"
  } > "$work/$d.sdc"
  sta_load "$top" "$v" "$work/$d.sdc" "$osulib" > "$work/$d.sta.tcl"
  for an in longest shortest; do
    { talvo_load "$osulef" "$osulib" "$v" "$work/io0.tcl"; talvo_user_timing $an; } > "$work/${d}_$an.tcl"
    case_row "$d unclocked $( [ $an = longest ] && echo setup || echo hold)" "${d}_$an" $an "$top" \
      "$work/${d}_$an.tcl" "$work/$d.sta.tcl"
  done
done

# The TAU combinational designs with the delays, transitions and loads of their SDC (measured from
# a virtual clock there): tau_io_rows <design> <analyses...> as for tau_rows.
tau_io_rows() {
  local d=$1 dir=$tau/$1 a an spef lib label
  shift
  zero_output_capacitance "$dir/${d}_Late.lib" "$work/${d}_Late0.lib"
  zero_output_capacitance "$dir/${d}_Early.lib" "$work/${d}_Early0.lib"
  awk -v tcl="$work/$d.io.tcl" -v sdc="$work/$d.io.sdc" '
    function port(   i) { for (i = 1; i <= NF; i++) if ($i == "[get_ports") return $i " " $(i + 1); return "" }
    function sides(   i, s) { s = ""; for (i = 3; i <= NF; i++) if ($i ~ /^-(min|max|rise|fall)$/) s = s " " $i; return s }
    $1 == "create_clock" { for (i = 2; i < NF; i++) if ($i == "-period") period = $(i + 1); print > sdc; next }
    $1 == "set_input_delay" || $1 == "set_input_transition" || $1 == "set_output_delay" {
      v = $2 < 0 ? 0 : $2 + 0
      print $1, v sides(), port() > tcl
      clk = $1 == "set_input_transition" ? "" : " -clock virtual_clock"
      if ($1 == "set_output_delay" && sides() ~ /-max/) v += period
      print $1, v sides() clk, port() > sdc
      next }
    $1 == "set_load" {
      for (i = 2; i <= NF; i++) if ($i ~ /^-?[0-9.]+$/) v = $i
      print "set_load", v, "-max -pin_load", port() > tcl
      print "set_load", v, "-min -pin_load", port() > tcl
      print > sdc; next }
    { print "ERROR: " FILENAME ": no conversion for: " $0 > "/dev/stderr"; exit 1 }' "$dir/$d.sdc"
  for a in "$@"; do
    spef=; label="$d io ${a%_spef}"
    case $a in *_spef) spef=$dir/$d.spef; label="$label, SPEF" ;; esac
    if [ "${a%_spef}" = setup ]; then
      an=longest; lib=$dir/${d}_Late.lib
      sta_load "$d" "$dir/$d.v" "$work/$d.io.sdc" "$work/${d}_Late0.lib" "" "$spef" > "$work/$d.$a.sta.tcl"
    else
      an=shortest; lib=$dir/${d}_Early.lib
      sta_load "$d" "$dir/$d.v" "$work/$d.io.sdc" "$work/${d}_Late0.lib" "$work/${d}_Early0.lib" "$spef" \
        > "$work/$d.$a.sta.tcl"
    fi
    { talvo_load "$nangate" "$lib" "$dir/$d.v" "$work/$d.io.tcl" "-$an" "$spef"; talvo_user_timing $an; } \
      > "$work/$d.$a.tcl"
    case_row "$label" "${d}_$a" $an "$d" "$work/$d.$a.tcl" "$work/$d.$a.sta.tcl"
  done
}
for d in c17 c432 c1355 c6288 c7552; do
  tau_io_rows $d setup hold setup_spef hold_spef
done
exit $failed
