# The inputs of a two-output cell take the tightest required time over both outputs, whichever
# output the backward walk finishes first. A half adder whose sum reaches a flip-flop through one
# inverter and whose carry through three: the sum is finished two waves before the carry. The
# inputs were handed on at the first output's completion, before the carry (the worse path) had
# its required time, so h/A and h/B, and r/Q and the port b behind them, kept no slack at all
# after a full timing. OpenSTA's setup slacks (ns, the worst path through each pin; ideal 0.5 ns
# clock, input delays 0.1): r/Q, h/A and h/YC -0.111362, h/B and b 0.004145, h/YS -0.074890. An
# incremental update after an upsize on the carry's path agrees with a full timing after it.
source tests/common/script_helpers.tcl
set tmp [file join $::env(TALVO_TEST_TMP) two_output_cell_inputs]
file mkdir $tmp
set f [open $tmp/ha.v w]
puts $f {module ha(clk, a, b);
  input clk, a, b;
  DFFPOSX1 r (.CLK(clk), .D(a), .Q(q));
  HAX1 h (.A(q), .B(b), .YC(hc), .YS(hs));
  INVX1 s0 (.A(hs), .Y(s1));
  DFFPOSX1 rs (.CLK(clk), .D(s1), .Q());
  INVX1 c0 (.A(hc), .Y(c1));
  INVX1 c2 (.A(c1), .Y(c3));
  INVX1 c4 (.A(c3), .Y(c5));
  DFFPOSX1 rc (.CLK(clk), .D(c5), .Q());
endmodule}
close $f
load_lef tests/data/osu/osu018_stdcells.lef
load_lib {{tests/data/osu/osu018_stdcells.lib}}
output_of [list load_verilog $tmp/ha.v]
create_clock clk -period 0.5 -name clk
set_input_delay 0.1 -clock clk [list ha/a ha/b]
full_timing

set pins {r/Q h/A h/B h/YC h/YS b}
foreach {pin slack} {r/Q -0.111362 h/A -0.111362 h/B 0.004145 h/YC -0.111362 h/YS -0.074890 b 0.004145} {
  expect_near "full timing: $pin setup slack" [get_pin_slack ha/$pin -longest -min] $slack 1e-5
}

set full {}
foreach pin $pins { lappend full ha/$pin }
expect_edit_equals_full {eco_upsize_component ha/c2} $full
