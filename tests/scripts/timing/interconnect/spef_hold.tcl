# TAU 2015 s27 with its SPEF in the hold analysis: a SPEF loaded for the hold analysis, for the
# setup one, or one for each, reaches the analyses it is loaded for; hold with parasitics is not
# hold without them, and agrees with OpenSTA on the same files.
#
# Reference: OpenSTA 2.0.17 (sta), read_liberty -min of the Early and -max of the Late library (with
# every output pin's capacitance set to 0, as this program leaves the driver's own pin out of the
# load; the libraries are c17_*.lib under another name), set_operating_conditions -analysis_type
# bc_wc, read_sdc of the constraints below, set_propagated_clock [all_clocks], read_spef s27.spef;
# hold slack of each endpoint in ns (report_checks -path_delay min). Without the SPEF its worst
# hold slack is -0.2303 ns: the parasitics move the endpoints by 11 to 19 ps.
source tests/common/script_helpers.tcl
load_lib {{tests/data/tau2015/c17_Early.lib}}
source tests/data/tau2015/s27_spef_constraints.tcl
set_load 4 -min -pin_load [get_ports G17]

set reference {inst_16/D -0.249344 inst_14/D -0.129079 inst_15/D -0.068913 G17 0.035172}
proc hold_slacks {} {
  report_timing -corner 0 -shortest -backannotate
  set slacks {}
  foreach {pin ref} $::reference { lappend slacks $pin [get_pin_slack s27/$pin -shortest -min] }
  return $slacks
}
# Each endpoint within 1 ps of the reference (3.0 ps apart when the clock buffers were timed at
# their nets' whole capacitance, 1.3 ps with their receivers on a ramp at the effective
# capacitance's slew), as the setup analysis with the same SPEF agrees.
proc expect_reference {slacks} {
  foreach {pin ref} $::reference {
    set got [dict get $slacks $pin]
    if {abs($got - $ref) > 0.001} { error "hold slack of $pin: $got ns, OpenSTA $ref ns" }
  }
}

set ideal [hold_slacks]
puts "hold slacks without the SPEF: $ideal"

# The hold analysis alone.
load_spef -shortest tests/data/tau2015/s27.spef
set_timing_RC_mode detailedRC
set hold [hold_slacks]
puts "hold slacks with the SPEF: $hold"
if {abs([dict get $hold inst_16/D] - [dict get $ideal inst_16/D]) < 0.005} { error "hold ignores its SPEF: $hold" }
expect_reference $hold
# The report of the hold parasitics takes its switches.
report_gatepin_annotated_parasitics {inst_0/ZN} -shortest -corner 0

# A second load, for the setup analysis, is taken; the hold analysis keeps its own.
load_spef -longest tests/data/tau2015/s27.spef
refused {load_spef -longest tests/data/tau2015/s27.spef}
refused {load_spef -shortest tests/data/tau2015/s27.spef}
report_gatepin_annotated_parasitics {inst_0/ZN} -longest -corner 0
expect_equal "hold after the setup load" [hold_slacks] $hold
report_timing -corner 0 -longest -backannotate
set setup [get_pin_slack s27/inst_16/D -longest -min]

# One file for both: loaded for the setup analysis only, it times the hold analysis as well.
clear_spef_data
load_spef -longest tests/data/tau2015/s27.spef
expect_equal "hold on the setup's SPEF" [hold_slacks] $hold
report_timing -corner 0 -longest -backannotate
expect_equal "setup" [get_pin_slack s27/inst_16/D -longest -min] $setup
