# A false path to one edge of an output port (set_false_path -rise_to / -fall_to): the port's other
# edge is still checked, and the false edge has no slack of its own, so that neither the port's
# slack nor the analysis's worst end point comes from it. OpenSTA, at a 10 ns virtual clock with
# input and output delays 0 (so 10 ns above this program's clockless figures): y's setup slack
# 9,936.160 ps (rise) and hold 58.003 ps (fall) with -rise_to, 9,937.657 ps and 58.351 ps with
# -fall_to; z is untouched (9,934.514 ps, 62.140 ps). Before, the false edge kept its slack:
# y answered it as its slack, and the hold report took y's false edge as the worst end point
# (get_TNS alone left it out).
source tests/common/script_helpers.tcl
set tmp $::env(TALVO_TEST_TMP)
set f [open $tmp/fto.v w]
puts $f {module fto (a, b, y, z);
  input a, b;
  output y, z;
  wire n1;
  NAND2X1 u1 (.A(a), .B(b), .Y(n1));
  INVX1 u2 (.A(n1), .Y(y));
  BUFX2 u3 (.A(a), .Y(z));
endmodule}
close $f
output_of { load_lib {{tests/data/osu/osu018_stdcells.lib}} }
set none 1.7976931348623157e308

# edge, then per analysis: y's slack, its false edge's, the worst end point and its slack (ns).
foreach {edge setup hold} {
  -rise_to {-0.063840 -rise z -0.065487} {0.058003 -rise y 0.058003}
  -fall_to {-0.062343 -fall z -0.065487} {0.058351 -fall y 0.058351}
} {
  output_of {
    catch clear_design_data
    load_verilog $tmp/fto.v
    set_input_delay 0 [all_inputs]
    set_output_delay 0 [all_outputs]
    set_false_path $edge [get_ports y]
  }
  foreach side {-longest -shortest} want [list $setup $hold] {
    lassign $want slack false worst worstslack
    set report [output_of [list report_timing -corner 0 $side -backannotate]]
    expect_in $report "Path to Gatepin fto/$worst\n"
    expect_near "$edge $side: worst slack" [lindex [report_verdict $report] 2] $worstslack 1e-6
    expect_near "$edge $side: y" [get_pin_slack fto/y $side -min] $slack 1e-6
    expect_equal "$edge $side: y $false" [get_pin_slack fto/y $side $false] $none
    expect_near "$edge $side: z" [get_pin_slack fto/z $side -min] [expr {$side eq "-longest" ? -0.065487 : 0.062140}] 1e-6
  }
}
