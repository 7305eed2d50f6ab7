#!/usr/bin/env bash
# Radiation-hardened legalisation and detailed placement of the EPFL sqrt (OSU 0.18 um) with 60 of
# its cells triplicated (eco_tmr_component) and each original with its two replicas a group with
# -min 15 -max 150, from a random placement of a 70 % full square core, legalised first.
# Times, on the same input:
#   legalise_components against legalise_RH_components (both -order 0 -blockagesmethod 0; the aim
#   is at most 2x); one pass of detail_place -optmode 0 against one of -optmode 2 from the same
#   RADHARD-legalised start (aim 2x).
# Every result is checked by the independent checker (rows, overlaps, the groups' spacing).
#   bench/rh_legalise_sqrt.sh [build/Talvo] [scratch directory]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/shared_data.sh"
data=$(shared_data_dir)
bin=${1:-$root/build/Talvo}
tmp=${2:-$(mktemp -d)}
mkdir -p "$tmp"
lef=$root/tests/data/osu/osu018_stdcells.lef
tools=$root/tests/tools

talvo() { "$bin" -no_gui -qamode -f "$1" > "$1.log" 2>&1 || { tail -5 "$1.log"; exit 1; }; }

cat > "$tmp/fp.tcl" <<TCL
load_lef $lef
load_lib {{$root/tests/data/osu/osu018_stdcells.lib}}
load_verilog $data/epfl/sqrt_osu018.v
set comps [get_components]
set n [llength \$comps]
set f [open $tmp/listed.txt w]
for {set i 0} {\$i < 60} {incr i} {
  set c [lindex \$comps [expr {(\$i * 97) % \$n}]]
  eco_tmr_component \$c
  puts \$f \$c
}
close \$f
initialise_floorplan -utilisation 70 -aspectratio 1
io_place
set_placementstate 9 {1 0 0 0 0}
save_def -nets $tmp/fp.def
TCL
talvo "$tmp/fp.tcl"
python3 "$tools/random_placement_def.py" "$lef" "$tmp/fp.def" "$tmp/random.def" --seed 5

# The same legalised start for each detailed-placement mode, one process per mode.
for mode in 0 2; do
cat > "$tmp/run$mode.tcl" <<TCL
proc ms {script} {
  set t [clock microseconds]
  uplevel 1 \$script
  return [expr {([clock microseconds] - \$t) / 1000.0}]
}
load_lef $lef
load_def $tmp/random.def
set_placementstate 9 {1 0 0 0 0}
legalise_components -order 0 -blockagesmethod 0
set f [open $tmp/listed.txt]
set listed [split [string trim [read \$f]] \n]
close \$f
set g [open $tmp/groups.txt w]
set k 0
foreach c \$listed {
  set r [file dirname \$c]/[string map {/ _} \$c]_tmr_replica
  create_RH_group -name g\$k -members [list \$c \${r}_1 \${r}_2]
  set_RH_group_spacing -name g\$k -min 15 -max 150
  puts \$g "g\$k 15 150 [file tail \$c] [file tail \${r}_1] [file tail \${r}_2]"
  incr k
}
close \$g
set lg [ms {legalise_components -order 0 -blockagesmethod 0}]
set rh [ms {legalise_RH_components -order 0 -blockagesmethod 0}]
report_RH_spacing_violators
check_placement_is_legal
save_def -nets $tmp/rh.def
set_detail_place_density_bins_constraints -horizontal 8 -vertical 8 -target 1.0
set_detail_place_dpmaxiterations 1
report_HPWL
set dp [ms {detail_place -optmode $mode}]
report_HPWL
report_RH_spacing_violators -min
check_placement_is_legal
save_def -nets $tmp/dp$mode.def
puts "BENCH legalise_components ms: \$lg"
puts "BENCH legalise_RH_components ms: \$rh ratio: [format %.2f [expr {\$rh / \$lg}]]"
puts "BENCH detail_place -optmode $mode pass ms: \$dp"
TCL
talvo "$tmp/run$mode.tcl"
done
grep -E "^BENCH|Number of RADHARD Violators|Current Placement is legal|THPWL" "$tmp/run2.tcl.log"
grep -E "^BENCH detail_place" "$tmp/run0.tcl.log"
awk '/^BENCH detail_place/ {t[FILENAME] = $NF} END {printf "BENCH mode 2 / mode 0 pass: %.2f\n", t[ARGV[2]] / t[ARGV[1]]}' \
  "$tmp/run0.tcl.log" "$tmp/run2.tcl.log"
sed 's/ 15 150 / 15 inf /' "$tmp/groups.txt" > "$tmp/minimum.txt"
for f in rh:groups dp2:minimum; do
  echo "checker ${f%%:*}.def:"
  python3 "$tools/check_legal_placement.py" --lef "$lef" "$tmp/${f%%:*}.def" --rh-groups "$tmp/${f##*:}.txt" |
    grep -E "^(cells|overlaps|violations|rh spacing)"
done
