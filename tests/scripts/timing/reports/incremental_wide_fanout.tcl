# Buffers on the wide nets of a two-output cell: a half adder's carry drives 300 inverters (a
# special net), half of them straight to output ports and half through two more inverters into
# flip-flops, so that the receivers of a driver are reached in different waves of the backward
# walk, the half adder's inputs before the last of them; its sum drives a gate that also takes
# the carry. After each edit the incremental required-time update takes each driver's worst
# required time across its fanouts once its receivers are in (not at each receiver, nor once per
# queued pin), and gives every endpoint of both analyses the slack of a full timing.
source tests/common/script_helpers.tcl
set n 300
set tmp $::env(TALVO_TEST_TMP)
set f [open $tmp/wide.v w]
set ports {}
for {set i 0} {$i < $n} {incr i 2} { lappend ports y$i }
puts $f "module wide(clk, a, b, e, z, [join $ports {, }]);\n  input clk, a, b, e;\n  output z;"
foreach p $ports { puts $f "  output $p;" }
puts $f "  DFFPOSX1 r (.CLK(clk), .D(a), .Q(q));\n  HAX1 h (.A(q), .B(b), .YC(c), .YS(s));"
puts $f "  NAND2X1 m (.A(c), .B(s), .Y(z));"
for {set i 0} {$i < 40} {incr i} { puts $f "  INVX1 v$i (.A(s), .Y(sv$i));\n  DFFPOSX1 rs$i (.CLK(clk), .D(sv$i), .Q());" }
# A flip-flop's output and an input port with 150 receivers each: drivers that no cell input of
# theirs follows in the walk.
for {set i 0} {$i < 150} {incr i} {
  puts $f "  INVX1 k$i (.A(e), .Y(ke$i));\n  DFFPOSX1 rk$i (.CLK(clk), .D(ke$i), .Q());"
  puts $f "  INVX1 j$i (.A(f), .Y(jf$i));\n  DFFPOSX1 rj$i (.CLK(clk), .D(jf$i), .Q());"
}
puts $f "  DFFPOSX1 rf (.CLK(clk), .D(a), .Q(f));"
for {set i 0} {$i < $n} {incr i} {
  if {$i % 2 == 0} {
    puts $f "  INVX1 u$i (.A(c), .Y(y$i));"
  } else {
    puts $f "  INVX1 u$i (.A(c), .Y(w$i));\n  INVX1 p$i (.A(w$i), .Y(x$i));\n  INVX1 t$i (.A(x$i), .Y(d$i));"
    puts $f "  DFFPOSX1 c$i (.CLK(clk), .D(d$i), .Q());"
  }
}
puts $f endmodule
close $f
load_lef tests/data/osu/osu018_stdcells.lef
load_lib {{tests/data/osu/osu018_stdcells.lib}}
output_of [list load_verilog $tmp/wide.v]
create_clock clk -period 1.2 -name clk
set_input_delay 0.1 -clock clk [list wide/a wide/b wide/e]
set_output_delay 0.2 -clock clk [all_outputs]
full_timing

# Drivers whose cell inputs the walk does not take (a flip-flop's output, an input port) and
# the half adder's outputs: their slacks after the incremental update, then after a full timing.
set drivers {wide/rf/Q wide/e wide/h/YC wide/h/YS}
proc driver_slacks {} {
  set slacks {}
  foreach side {-longest -shortest} {
    foreach pin $::drivers { lappend slacks "$pin $side [get_pin_slack $pin $side -min]" }
  }
  return $slacks
}

set loads {}
for {set i 0} {$i < 20} {incr i} { lappend loads wide/u$i/A }
foreach edit [list \
    {eco_insert_buffer BUFX2 -from wide/h/YC} \
    {eco_insert_buffer BUFX4 -from wide/h/YS} \
    {eco_insert_buffer BUFX2 -from wide/rf/Q} \
    {eco_insert_buffer BUFX2 -from wide/e} \
    [list eco_insert_buffer BUFX2 -from wide/Vuruzavuvudar_BUF_ALLF_0/Y -to $loads] \
    {eco_insert_buffer BUFX2 -from wide/Vuruzavuvudar_BUF_ALLF_0/Y} \
    {remove_buffer wide/Vuruzavuvudar_BUF_ALLF_2} \
    {eco_upsize_component wide/u1}] {
  set before [endpoint_slacks -longest]
  output_of $edit
  output_of {
    foreach side {-longest -shortest} {
      compute_delay -corner 0 $side -incremental
      compute_slack -corner 0 $side -backannotate -incremental
    }
  }
  set incremental [driver_slacks]
  expect_incremental_equals_full $edit
  expect_equal "$edit: drivers" $incremental [driver_slacks]
  if {![info exists changed]} { set changed 0 }
  if {[dict get $before TNS] != [dict get [endpoint_slacks -longest] TNS]} { incr changed }
}
# The edits are felt: the setup total moved with most of them.
if {$changed < 4} { error "only $changed edits moved the setup TNS" }
