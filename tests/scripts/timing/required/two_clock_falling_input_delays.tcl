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
proc load_cf {} {
  output_of {
    catch clear_design_data
    load_verilog $::tmp/cf.v
    create_clock -name clk -period 1 [get_ports clk]
    create_clock -name vio -period 1
    set_input_delay 0.05 -clock vio [get_ports {b c}]
    set_input_delay 0.02 -clock vio [get_ports a]
    set_output_delay 0.1 -clock vio [get_ports {y z}]
  }
}
foreach c $cases {
  lassign $c falling expected
  load_cf
  output_of {
    if {$falling ne ""} { set_input_delay 0.02 -clock vio -clock_fall [get_ports $falling] }
  }
  full_timing
  set pins {}
  foreach {pin setup hold} $expected { lappend pins [list $pin "" $setup $hold] }
  expect_pin_slacks "-clock_fall on {$falling}" cf $pins
  # An edit on the paths of both clocks, timed incrementally, gives what a full timing gives.
  expect_edit_equals_full {eco_insert_buffer BUFX2 -from cf/u1/Y} {cf/y cf/z}
}

# -max alone from vio's falling edge: setup as with both from it, hold as with neither (c keeps
# its hold delay, 0.05 from the rising edge). A full timing of hold after setup started each
# cell output's hold arrivals per clock from the setup ones and kept the smaller: z's hold
# slack 0.140614, the setup delay's 0.02 from the rising edge.
load_cf
output_of { set_input_delay 0.02 -clock vio -clock_fall -max [get_ports c] }
full_timing
expect_pin_slacks "-max -clock_fall on c" cf {{z "" 0.358230 0.170614}}

# A delay from vio's falling edge given after a timing, for one analysis (its other analysis'
# delay staying from the rising edge) or both: the incremental update of both analyses gives
# every pin the slacks of a full timing of a fresh load. The analyses share the ports' launch
# entries, and the update of the analysis that kept its rising edge read them as the other one
# had made them again (a, -max: y's hold slack 0.256312, 0.182343 in full).
set pins {}
foreach p {a b c y z u1/A u1/B u1/Y u2/A u2/Y u3/A u3/Y r1/D r1/Q} { lappend pins cf/$p }
foreach edit {
  {set_input_delay 0.02 -clock vio -clock_fall -max [get_ports a]}
  {set_input_delay 0.02 -clock vio -clock_fall -min [get_ports a]}
  {set_input_delay 0.02 -clock vio -clock_fall [get_ports a]}
  {set_input_delay 0.02 -clock vio -clock_fall -max [get_ports {a c}]}
} {
  load_cf
  full_timing
  output_of $edit
  incremental_update
  set incremental [pin_slacks_of $pins]
  # Updated once more, the other analysis first: nothing moves.
  output_of {
    foreach side {-shortest -longest} {
      compute_delay -corner 0 $side -incremental
      compute_slack -corner 0 $side -backannotate -incremental
    }
  }
  expect_equal "$edit: a second update" [pin_slacks_of $pins] $incremental
  load_cf
  output_of $edit
  full_timing
  expect_equal "$edit: incremental update against a fresh full timing" $incremental [pin_slacks_of $pins]
}
puts "two clock falling input delays: ok"
