# Output ports that no path reaches are no end points, setup or hold: two ports assigned a
# constant and one driven by an inverter of a constant net, beside two ports reached from the
# inputs (input and output delays 0, no clock). OpenSTA (a virtual clock of 1,000 ns, setup output
# delays of 1,000 ns) has the two reached ports as its only end points: setup slacks -63.840473 ps
# (y) and -65.486694 ps (z), hold 58.003479 ps and 62.140343 ps; with a false path to z, y alone,
# setup and hold, setup TNS -63.840474 ps. The constant ports had setup and hold slacks of 0, and the hold report
# took one of them as its worst end point; z kept its slack under a false path, and a pin without
# a hold slack answered the lowest double, which reads as the worst violation there is.
source tests/common/script_helpers.tcl
set tmp $::env(TALVO_TEST_TMP)
set f [open $tmp/constout.v w]
puts $f {module constout (a, b, y, z, k1, k0, ki);
  input a, b;
  output y, z, k1, k0, ki;
  wire n1, t0;
  NAND2X1 u1 (.A(a), .B(b), .Y(n1));
  INVX1 u2 (.A(n1), .Y(y));
  BUFX2 u3 (.A(a), .Y(z));
  assign t0 = 1'b0;
  INVX1 u4 (.A(t0), .Y(ki));
  assign k1 = 1'b1;
  assign k0 = 1'b0;
endmodule}
close $f
output_of {
  load_lef tests/data/osu/osu018_stdcells.lef
  load_lib {{tests/data/osu/osu018_stdcells.lib}}
  load_verilog $tmp/constout.v
  set_input_delay 0 [all_inputs]
  set_output_delay 0 [all_outputs]
}
set none 1.7976931348623157e308

# The worst end point of an analysis as its report names it, and the smallest slack of the end
# points (the largest double when none has a slack).
proc worst_endpoint {side} {
  set text [output_of [list report_timing -corner 0 $side -backannotate]]
  if {![regexp {Dumping (?:Longest|Shortest) Path to Gatepin (\S+)} $text -> pin]} { error "$side: no path in\n$text" }
  return $pin
}
proc smallest_slack {side} {
  set worst $::none
  foreach pin [timing_endpoints $side] { set worst [expr {min($worst, [get_pin_slack $pin $side -min])}] }
  return $worst
}

# label, the steps before the timing (the false path comes after a first timing without it),
# then {pin setup hold} (ns; "none" for the largest double),
# the worst end point and smallest slack of setup and hold, and the setup TNS.
foreach {label steps pins worst tns} {
  "constant outputs" {} {
    {y -0.063840 0.058003} {z -0.065487 0.062140}
    {k1 none none} {k0 none none} {ki none none} {u4/Y none none} {u4/A none none}
  } {z -0.065487 y 0.058003} -0.129327
  "false path to z" {set_false_path -to constout/z} {
    {y -0.063840 0.058003} {z none none} {u3/Y none none} {k1 none none}
  } {y -0.063840 y 0.058003} -0.063840
} {
  output_of $steps
  lassign $worst setupworst setupslack holdworst holdslack
  expect_equal "$label: setup worst end point" [worst_endpoint -longest] constout/$setupworst
  expect_near "$label: setup smallest slack" [smallest_slack -longest] $setupslack 1e-6
  expect_near "$label: setup TNS" [get_TNS -longest] $tns 1e-6
  expect_equal "$label: hold worst end point" [worst_endpoint -shortest] constout/$holdworst
  expect_near "$label: hold smallest slack" [smallest_slack -shortest] $holdslack 1e-6
  expect_equal "$label: hold TNS" [get_TNS -shortest] 0
  foreach c $pins {
    lassign $c pin setup hold
    foreach side {-longest -shortest} want [list $setup $hold] {
      if {$want eq "none"} { set want $none }
      foreach select {-min -max -rise -fall} {
        set got [get_pin_slack constout/$pin $side $select]
        if {$want == $none} {
          expect_equal "$label: $pin $side $select slack" $got $none
        } elseif {$select eq "-min"} {
          expect_near "$label: $pin $side $select slack" $got $want 1e-6
        }
      }
    }
  }
}

# A report to a port that no path reaches says so instead of giving it a slack.
foreach side {-longest -shortest} {
  set why [refused [list report_timing -corner 0 $side -to constout/k1]]
  expect_in $why "is not Constrained"
}

# After an edit the incremental updates leave the unreached ports out as a full timing does.
output_of { eco_insert_buffer BUFX2 -from constout/u1/Y }
expect_incremental_equals_full "buffer behind u1"
foreach side {-longest -shortest} { expect_equal "k1 $side after the edit" [get_pin_slack constout/k1 $side -min] $none }
