# TAU 2015 s27 with its SPEF in the hold analysis, then a buffer behind inst_0/ZN for one of its three
# receivers (inst_12/A, towards G17). The driver's net keeps the parasitics as read; the receiver that
# moved no longer loads it, so the two receivers left (inst_15/D, and inst_6/A1 towards inst_16/D) see
# a lighter net, as a full timing, the incremental one and a fresh process on the written netlist agree.
#
# Reference: OpenSTA 2.0.17 (sta) as in spef_hold.tcl, on the netlist this script writes, with the SPEF
# nets renamed to the wires of that netlist and, in the edited net, the node of inst_12/A made the
# buffer's input pin (the buffer standing where inst_12 stood). Hold slack of inst_15/D: -68.913 ps
# before the edit, -69.195 ps after (-0.281 ps); G17 69.493 ps after. Counted at its old node, the
# moved pin's load left inst_15/D where it was (a move of 0.000 ps).
source tests/common/script_helpers.tcl
load_lib {{tests/data/tau2015/c17_Early.lib}}
source tests/data/tau2015/s27_spef_constraints.tcl
set_load 4 -min -pin_load [get_ports G17]
load_spef -shortest tests/data/tau2015/s27.spef
set_timing_RC_mode detailedRC

set pins {inst_16/D inst_14/D inst_15/D G17}
proc hold_slacks {} {
  set slacks {}
  foreach pin $::pins { lappend slacks $pin [get_pin_slack s27/$pin -shortest -min] }
  return $slacks
}
proc full_hold {} {
  output_of {
    compute_delay -corner 0 -shortest
    compute_slack -corner 0 -shortest -backannotate
  }
}
output_of { report_timing -corner 0 -shortest -backannotate }
set before [hold_slacks]

set log [output_of { eco_insert_buffer BUF_X1 -from s27/inst_0/ZN -to {s27/inst_12/A} }]
expect_in $log "WARNING: SPEF Net of s27/inst_0/ZN kept as read"
output_of {
  compute_delay -corner 0 -shortest -incremental
  compute_slack -corner 0 -shortest -backannotate -incremental
}
set incremental [hold_slacks]
full_hold
set full [hold_slacks]
puts "hold slacks before $before, after $full"
expect_equal "incremental update against a full timing" $incremental $full

set moved [expr {([dict get $full inst_15/D] - [dict get $before inst_15/D]) * 1000}]
expect_near "inst_15/D hold slack moved by (ps)" $moved -0.281 0.1
expect_near "G17 hold slack" [dict get $full G17] 0.069493 0.001
expect_equal "inst_16/D, whose path does not cross the edited net" [dict get $full inst_16/D] \
  [dict get $before inst_16/D]

# A fresh process on the written netlist, with the same SPEF, has the slacks of the edited one: the
# wire responses of the net were fitted again for the loads it has now.
set tmp $env(TALVO_TEST_TMP)
save_verilog $tmp/s27_buffered.v
set f [open $tmp/fresh.tcl w]
puts $f "load_lib {{tests/data/tau2015/c17_Early.lib}}"
puts $f [string map [list tests/data/tau2015/s27.v $tmp/s27_buffered.v] [read_text tests/data/tau2015/s27_spef_constraints.tcl]]
puts $f "set_load 4 -min -pin_load \[get_ports G17\]"
puts $f "load_spef -shortest tests/data/tau2015/s27.spef"
puts $f "set_timing_RC_mode detailedRC"
puts $f "report_timing -corner 0 -shortest -backannotate"
puts $f "foreach pin {$pins} { puts \"SLACK \$pin \[get_pin_slack s27/\$pin -shortest -min\]\" }"
close $f
set fresh {}
foreach line [split [exec [talvo_binary] -no_gui -qamode -f $tmp/fresh.tcl < /dev/null 2>@1] "\n"] {
  if {[regexp {^SLACK (\S+) (\S+)$} $line -> pin slack]} { lappend fresh $pin $slack }
}
expect_equal "a fresh process on the written netlist" $fresh $full
