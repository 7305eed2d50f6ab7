# A top-level input with SPEF parasitics (port_fanout: the port a drives u1/A and u2/A over a
# branching wire) whose receivers change: u2/A moved behind a buffer, or u2 given a larger cell.
# The wire response of u1/A follows the pin loads the net has now, in the incremental update, a
# full timing and a fresh process on the netlist written after the edit. The net of a port has no
# cell output whose annotation fits it again: the fits made before the edit, with the old loads,
# had been kept (u1/A's arrivals stayed at 31.730 ps after the buffer took u2/A, against 28.330
# ps in a fresh process).
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set setup $osu018_cells
set timing {
  set_input_delay 0 [all_inputs]
  set_output_delay 0 [all_outputs]
  set_input_transition 0.1 [all_inputs]
  load_spef tests/data/osu/port_fanout/port_fanout.spef
  set_timing_RC_mode detailedRC
  report_timing -corner 0 -longest -backannotate
  report_timing -corner 0 -shortest -backannotate
}
set arrivals {
  list [get_pin_AT port_fanout/u1/A -longest -rise] [get_pin_AT port_fanout/u1/A -longest -fall] \
    [get_pin_AT port_fanout/u1/A -shortest -rise] [get_pin_AT port_fanout/u1/A -shortest -fall]
}
eval $setup
foreach {label edit} {
  "u2/A behind a buffer" {eco_insert_buffer BUFX2 -from port_fanout/a -to {port_fanout/u2/A}}
  "u2 given INVX8" {eco_set_component_libcell_type -component port_fanout/u2 -type INVX8 -overlapsmethod 0}
} {
  load_verilog tests/data/osu/port_fanout/port_fanout.v
  output_of $timing
  set before [eval $arrivals]
  output_of $edit
  output_of {
    foreach side {-longest -shortest} {
      compute_delay -corner 0 $side -incremental
      compute_slack -corner 0 $side -backannotate -incremental
    }
  }
  set incremental [eval $arrivals]
  output_of {
    foreach side {-longest -shortest} {
      compute_delay -corner 0 $side
      compute_slack -corner 0 $side -backannotate
    }
  }
  set full [eval $arrivals]
  puts "$label: u1/A arrivals before $before, after $full"
  if {$full == $before} { error "$label: u1/A's arrivals did not move" }
  expect_equal "$label: incremental update against a full timing" $incremental $full

  save_verilog $tmp/edited.v
  set f [open $tmp/fresh.tcl w]
  puts $f "$setup\nload_verilog $tmp/edited.v\n$timing"
  puts $f "puts \"ARRIVALS \[$arrivals\]\""
  close $f
  regexp {ARRIVALS ([^\n]*)} [exec [talvo_binary] -no_gui -qamode -f $tmp/fresh.tcl < /dev/null 2>@1] -> fresh
  expect_equal "$label: a fresh process on the written netlist" $fresh $full
  output_of { clear_design_data }
}
