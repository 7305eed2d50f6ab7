# A receiver of a net with SPEF parasitics given a larger cell (five_cells: u3, one of the three
# receivers of u2/Y's branching wire, from INVX1 to INVX8): the wire responses of the net are those
# of its new pin loads, in the incremental update, a full timing and a fresh process on the netlist
# that has INVX8 from the start; they had kept the fits made with the old loads (the arrival at
# u4/A 54 ps early against the fresh process).
#
# Reference: OpenSTA 2.0.17 (sta), read_liberty of the same library, read_verilog of five_cells.v
# and of the copy with INVX8, read_spef five_cells.spef, the input and output delays and the input
# transition below; report_checks -unconstrained -rise_through u4/A and -fall_through u5/A. The
# resize delays u4/A's rise by 122.1 ps (0.246361 to 0.368501 ns) and u5/A's fall by 74.3 ps.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set prologue $osu018_cells
set constraints {
  set_input_delay 0 [all_inputs]
  set_output_delay 0 [all_outputs]
  set_input_transition 0.1 [all_inputs]
  load_spef -longest tests/data/osu/five_cells/five_cells.spef
  set_timing_RC_mode detailedRC
  report_timing -corner 0 -longest -backannotate
}
proc arrivals {} {
  list [get_pin_AT five_cells/u4/A -longest -rise] [get_pin_AT five_cells/u5/A -longest -fall]
}
eval $prologue
load_verilog tests/data/osu/five_cells/five_cells.v
output_of $constraints
set before [arrivals]

output_of { eco_set_component_libcell_type -component five_cells/u3 -type INVX8 -overlapsmethod 0 }
output_of {
  compute_delay -corner 0 -longest -incremental
  compute_slack -corner 0 -longest -backannotate -incremental
}
set incremental [arrivals]
output_of {
  compute_delay -corner 0 -longest
  compute_slack -corner 0 -longest -backannotate
}
set full [arrivals]
puts "u4/A rise, u5/A fall: before $before, after $full"
expect_equal "incremental update against a full timing" $incremental $full
foreach was $before now $full opensta {0.122140 0.074327} what {{u4/A rise} {u5/A fall}} {
  expect_near "$what delayed by (ns)" [expr {$now - $was}] $opensta 0.015
}

# A fresh process on the netlist with INVX8 in the place of u3's INVX1.
set f [open tests/data/osu/five_cells/five_cells.v]
set netlist [string map {{INVX1 u3} {INVX8 u3}} [read $f]]
close $f
set f [open $tmp/five_cells_x8.v w]
puts -nonewline $f $netlist
close $f
set f [open $tmp/fresh.tcl w]
puts $f $prologue
puts $f "load_verilog $tmp/five_cells_x8.v"
puts $f $constraints
puts $f {puts "ARRIVALS [get_pin_AT five_cells/u4/A -longest -rise] [get_pin_AT five_cells/u5/A -longest -fall]"}
close $f
regexp {ARRIVALS (\S+) (\S+)} [exec [talvo_binary] -no_gui -qamode -f $tmp/fresh.tcl < /dev/null 2>@1] -> u4 u5
expect_equal "a fresh process on the resized netlist" [list $u4 $u5] $full
