# Two clocks, the flip-flop on clk, the ports' delays from a virtual clock vio: an input whose
# delay is given from vio's falling edge (-clock_fall) launches its data half a period after the
# rising edge, once. The expected slacks (ns) are OpenSTA's on the same netlist, library and
# constraints. Before, a port whose delays came from one clock kept its arrival measured from the
# rising edge while its end points paired it from the falling one: the falling edge counted
# twice (z: setup -0.141770, hold 1.140614; y, reached from a and from r1, setup -0.183979).
source tests/common/script_helpers.tcl
set tmp $::env(TALVO_TEST_TMP)
set f [open $tmp/cf.v w]
puts $f {module cf (clk, a, b, c, y, z);
  input clk, a, b, c;
  output y, z;
  wire q1, n1;
  DFFPOSX1 r1 (.D(b), .CLK(clk), .Q(q1));
  NAND2X1 u1 (.A(a), .B(q1), .Y(n1));
  INVX1 u2 (.A(n1), .Y(y));
  INVX1 u3 (.A(c), .Y(z));
endmodule}
close $f
output_of { load_lib {{tests/data/osu/osu018_stdcells.lib}} }

# {ports given from vio's falling edge} {end point, setup, hold ...}
set cases {
  {{}    {y 0.663104 0.182343  z 0.828230 0.170614  r1/D 0.750781 0.050000}}
  {a     {y 0.316021 0.256312  z 0.828230 0.170614  r1/D 0.750781 0.050000}}
  {{a c} {y 0.316021 0.256312  z 0.358230 0.640614  r1/D 0.750781 0.050000}}
}
foreach c $cases {
  lassign $c falling expected
  output_of {
    catch clear_design_data
    load_verilog $tmp/cf.v
    create_clock -name clk -period 1 [get_ports clk]
    create_clock -name vio -period 1
    set_input_delay 0.05 -clock vio [get_ports {b c}]
    set_input_delay 0.02 -clock vio [get_ports a]
    if {$falling ne ""} { set_input_delay 0.02 -clock vio -clock_fall [get_ports $falling] }
    set_output_delay 0.1 -clock vio [get_ports {y z}]
    report_timing -corner 0 -longest -backannotate
    report_timing -corner 0 -shortest -backannotate
  }
  set pins {}
  foreach {pin setup hold} $expected { lappend pins [list $pin "" $setup $hold] }
  expect_pin_slacks "-clock_fall on {$falling}" cf $pins
  # An edit on the paths of both clocks, timed incrementally, gives what a full timing gives.
  expect_edit_equals_full {eco_insert_buffer BUFX2 -from cf/u1/Y} {cf/y cf/z}
}
puts "two clock falling input delays: ok"
