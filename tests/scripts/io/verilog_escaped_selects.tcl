# Selects of a bus named by an escaped identifier, as yosys names a bus of an array of buses,
# connect those bits of the bus: a part select ("\q[0] [3:2]") makes no new wire of that name,
# and the comma after a bit select ("{ \q[1] [0], \q[0] [1] }") still parts the two. Both
# readers, timed against OpenSTA 2.0.17 on the same netlist (output pin capacitances 0), within
# 1 ps.
source tests/common/script_helpers.tcl
set netlist tests/data/verilog/escaped_selects_osu018.v
load_lef tests/data/osu/osu018_stdcells.lef
load_lib {{tests/data/osu/osu018_stdcells.lib}}

# {pin what setup hold} in ns, OpenSTA's figures.
set cases {
  {y {s1's port a from \q[0] [3:2]} -0.032294 0.386273}
  {z {s2's port a from { \q[1] [0], \q[0] [1] }} -0.040625 0.285750}
}
foreach reader {load_verilog load_verilog_MT} {
  set_maxthreads 4
  set log [output_of [list $reader $netlist]]
  if {[string first "not declared" $log] >= 0} { error "$reader: a select taken for a wire of its own:\n$log" }
  output_of {
    create_clock clk -period 0.5 -name clk
    set_input_delay 0.1 -clock clk [get_ports {x[0]}]
    set_input_delay 0.15 -clock clk [get_ports {x[1]}]
    set_input_delay 0.2 -clock clk [get_ports {x[2]}]
    set_input_delay 0.25 -clock clk [get_ports {x[3]}]
    set_output_delay 0.1 -clock clk [get_ports y]
    set_output_delay 0.05 -clock clk [get_ports z]
  }
  full_timing
  expect_pin_slack_cases escaped_selects $cases
  clear_design_data
}
