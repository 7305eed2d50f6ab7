# The design summary reads the state the floorplan, pin placement and group commands leave: the
# floorplan tree, the pins on each core side (as list_coresides_contents lists them), the cell
# groups; the rows appear with the first placement run. Before the floorplan, nothing of it.
source tests/common/script_helpers.tcl
load_lef tests/data/osu/osu018_stdcells.lef
load_verilog tests/data/cellgroups/regbank.v

proc summary_line {text pattern} {
  if {![regexp -line $pattern $text -> value]} { error "no line $pattern in:\n$text" }
  return $value
}
# The pins that list_coresides_contents lists on a side.
proc listed_pins {side} {
  return [regexp -all -line {^PIN [0-9]+: } [output_of [list list_coresides_contents -side $side]]]
}
set sides {West/Left South/Bottom East/Right North/Top}

set before [output_of {report_design}]
expect_in $before "INFO: Floorplan not Initialised."
expect_in $before "INFO: 0 Rows."
foreach side $sides { expect_in $before "INFO: 0 Pins on $side Core Side" }
expect_in $before "INFO: 0 Total Groups, 0 Total Level 0 (Seed) Groups:"

initialise_floorplan -utilisation 70 -aspectratio 1
io_place
extract_cellgroups -ffname DFF
set after [output_of {report_design}]
expect_in $after "INFO: Floorplan is Flat."
expect_in $after "INFO: 0 Rows."
set total 0
foreach side $sides {
  set name [lindex [split $side /] 0]
  set listed [listed_pins $name]
  expect_equal "pins on $side" [summary_line $after "^INFO: (\[0-9\]+) Pins on $side Core Side"] $listed
  incr total $listed
}
expect_equal "pins on the four sides" $total [llength [get_ports *]]
# The groups as the group report lists them, one line each with its level.
set listed [output_of {report_cellgroups_summary}]
set groups [regexp -all -line {^Module: regbank, Group [0-9]+ - .*, Level: [0-9]+,} $listed]
set seeds [regexp -all -line {^Module: regbank, Group [0-9]+ - .*, Level: 0,} $listed]
if {$seeds == 0 || $groups <= $seeds} { error "the register bank has no grown groups:\n$listed" }
expect_in $after "INFO: $groups Total Groups, $seeds Total Level 0 (Seed) Groups:"

global_place -solver 4 -gradient 3 -iterations 2
set placed [output_of {report_design}]
if {[summary_line $placed {^INFO: ([0-9]+) Rows\.}] == 0} { error "no rows after global placement:\n$placed" }
puts "done"
