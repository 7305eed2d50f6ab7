# A DEF component without PLACED or FIXED stays unplaced however the DEF is read: alone, or onto
# the netlist read from Verilog (a placed design edited with new cells, written and read back).
# Such a cell is not counted as placed, so that the legaliser still has it to place.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set lef tests/data/osu/osu018_stdcells.lef
load_lef $lef
set_toplevelpinlayers {metal1 metal2}
load_verilog examples/adder_osu018.v
initialise_floorplan -utilisation 70 -aspectratio 1
io_place
random_placement_def $lef $tmp/floorplan.def $tmp/random.def 3
# Two components lose their place.
set text [read_text $tmp/random.def]
set unplaced 0
foreach name {_1231_ _0829_} {
  incr unplaced [regsub -line "^(- $name \\S+) \\+ PLACED \\(\[^)\]*\\) \\S+ ;" $text {\1 ;} text]
}
expect_equal "components made unplaced" $unplaced 2
set f [open $tmp/two_unplaced.def w]
puts -nonewline $f $text
close $f
set total [regexp -all -line {^- \S+ \S+ (\+|;)} [def_components $tmp/two_unplaced.def]]

# how the DEF is read | the script
foreach {how script} {
  alone        {load_def $tmp/two_unplaced.def}
  onto_verilog {load_verilog examples/adder_osu018.v; load_def $tmp/two_unplaced.def}
} {
  clear_design_data
  set said [output_of [list uplevel #0 "$script; report_design"]]
  regexp {INFO: ([0-9]+) Placed Components} $said -> placed
  expect_equal "$how: placed components" $placed [expr {$total - 2}]
  puts "$how: $placed of $total components placed"
}
