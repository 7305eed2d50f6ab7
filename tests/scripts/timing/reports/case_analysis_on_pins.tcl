# set_case_analysis on a component's input pin, as an SDC file names it with get_pins: the cell
# is evaluated with that constant as with one that reached the pin over its net, so that a NOR
# gate given a 1 drives a constant 0 and the NAND gate behind it a constant 1; the port the NAND
# drives then has no slack, setup or hold, as in OpenSTA (end points y2 alone: setup slack
# 9,934.5 ps at a 10 ns virtual clock, so -65.5 ps against this program's clockless capture at
# 0, hold 62.1 ps). Before, the constant only took its own pin
# out of timing: the NOR output stayed live through its other input and y1 was timed (on the EPFL
# arbiter with two such constants, 35 of 129 end points up to 8.3 ns off OpenSTA).
source tests/common/script_helpers.tcl
set tmp $::env(TALVO_TEST_TMP)
set f [open $tmp/cap.v w]
puts $f {module cap (a, b, c, y1, y2);
  input a, b, c;
  output y1, y2;
  wire n1;
  NOR2X1 u1 (.A(a), .B(b), .Y(n1));
  NAND2X1 u2 (.A(n1), .B(c), .Y(y1));
  BUFX2 u3 (.A(c), .Y(y2));
endmodule}
close $f
output_of {
  load_lib {{tests/data/osu/osu018_stdcells.lib}}
  load_verilog $tmp/cap.v
  set_input_delay 0 [all_inputs]
  set_output_delay 0 [all_outputs]
  set_case_analysis 1 [get_pins u1/A]
}
full_timing
set constants [output_of {report_constant_value_gatepins -longest}]
foreach {pin value} {u1/A 1 u1/Y 0 u2/A 0 u2/Y 1 y1 1} { expect_in $constants "Gatepin cap/$pin, Value 1'b$value" }
expect_pin_slacks "a 1 on the NOR gate's input" cap {
  {y1 "none, a constant" 1.7976931348623157e308 1.7976931348623157e308}
  {y2 "from c" -0.065487 0.062140}
}
