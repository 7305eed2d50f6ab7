# The inputs of non-unate arcs (XOR2X1, XNOR2X1, the sum of FAX1) take their required times
# through those arcs, either input edge from either output edge. The backward pass took no
# non-unate arc at all: an input whose paths all ran through one (the XOR's, the XNOR's, the
# inverter and the flip-flop output before them, the port c) kept no slack after a full timing,
# and an output driving one (g/Y) had the slack of its other receivers only. Against OpenSTA's
# setup and hold slacks (ns, the worst path through each pin; ideal 0.6 ns clock, input delays
# 0.1). A non-unate arc keeps one delay per output edge, the worse of the two input edges', so
# where the two differ (f/A and r/Q behind it, by about 1 ps) the slack is at most that much
# below OpenSTA's and never above it. An incremental update after an upsize agrees with a full
# timing after it.
source tests/common/script_helpers.tcl
set tmp [file join $::env(TALVO_TEST_TMP) nonunate_inputs_required]
file mkdir $tmp
set f [open $tmp/nu.v w]
puts $f {module nu(clk, a, b, c);
  input clk, a, b, c;
  DFFPOSX1 r (.CLK(clk), .D(a), .Q(q));
  INVX1 i0 (.A(q), .Y(qn));
  XOR2X1 g (.A(qn), .B(b), .Y(y));
  DFFPOSX1 rs (.CLK(clk), .D(y), .Q());
  XNOR2X1 e (.A(y), .B(c), .Y(ye));
  FAX1 f (.A(q), .B(b), .C(ye), .YC(fc), .YS(fs));
  DFFPOSX1 rf (.CLK(clk), .D(fs), .Q());
  INVX1 n0 (.A(fc), .Y(n1));
  DFFPOSX1 rc (.CLK(clk), .D(n1), .Q());
endmodule}
close $f
load_lef tests/data/osu/osu018_stdcells.lef
load_lib {{tests/data/osu/osu018_stdcells.lib}}
output_of [list load_verilog $tmp/nu.v]
create_clock clk -period 0.6 -name clk
set_input_delay 0.1 -clock clk [list nu/a nu/b nu/c]
full_timing

# pin, OpenSTA's setup and hold slacks, how far below them the slacks may be
set cases {
  {i0/A -0.435718 0.371876 0}
  {i0/Y -0.435718 0.371876 0}
  {g/A  -0.435718 0.371876 0}
  {g/B  -0.217318 0.242262 0}
  {g/Y  -0.435718 0.242262 0}
  {e/A  -0.435718 0.540181 0}
  {e/B  -0.070570 0.409709 0}
  {e/Y  -0.435718 0.409709 0}
  {f/B   0.115470 0.272167 0}
  {f/C  -0.435718 0.409709 0}
  {f/YC -0.386733 0.272167 0}
  {f/YS -0.435718 0.294687 0}
  {b    -0.217318 0.242262 0}
  {c    -0.070570 0.409709 0}
  {f/A  -0.028624 0.365845 0.0011}
  {r/Q  -0.435718 0.365845 0.0011}
}
foreach c $cases {
  lassign $c pin setup hold below
  foreach side {-longest -shortest} want [list $setup $hold] {
    set got [get_pin_slack nu/$pin $side -min]
    if {!($got <= $want + 1e-5 && $got >= $want - $below - 1e-5)} {
      error "full timing: $pin $side slack $got, OpenSTA $want"
    }
  }
}

set pins {}
foreach c $::cases { lappend pins nu/[lindex $c 0] }
expect_edit_equals_full {eco_upsize_component nu/i0} $pins
