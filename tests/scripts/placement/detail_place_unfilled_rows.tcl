# A placement read without filling the rows: detail_place refuses before anything moves, naming
# a cell the rows do not hold, and runs once the rows hold the cells (filled by the reader, or
# by legalisation).
# The files' banners carry the time of writing, to the second: compared without them.
source tests/common/script_helpers.tcl
proc same_file {a b} {
  set f [open $a]; set x [regsub -all -line {^# Generated on:.*$} [read $f] {}]; close $f
  set f [open $b]; set y [regsub -all -line {^# Generated on:.*$} [read $f] {}]; close $f
  if {$x ne $y} { error "$a and $b differ" }
}
set tmp $env(TALVO_TEST_TMP)
# Legal for the program and for the checker apart from it.
proc checked_legal {} {
  if {![check_placement_is_legal]} { error "the placement is illegal" }
  save_def -nets $::tmp/placed.def
  set check [exec python3 tests/tools/check_legal_placement.py --lef tests/data/osu/osu018_stdcells.lef $::tmp/placed.def]
  puts $check
  if {![string match "*cells: 710*violations: 0*" $check]} { error "checker: $check" }
}
load_lef tests/data/osu/osu018_stdcells.lef
load_def tests/data/def/adder_qflow.def
set_detail_place_density_bins_constraints -horizontal 20 -vertical 20 -target 1.0
set_detail_place_density_bins 1
save_def $tmp/before.def
refused {detail_place -optmode 0}
save_def $tmp/after.def
same_file $tmp/before.def $tmp/after.def
legalise_components -order 0 -blockagesmethod 0
detail_place -optmode 0
checked_legal

clear_design_data
load_def tests/data/def/adder_qflow.def -fillrows
set_detail_place_density_bins_constraints -horizontal 20 -vertical 20 -target 1.0
detail_place -optmode 0
checked_legal
