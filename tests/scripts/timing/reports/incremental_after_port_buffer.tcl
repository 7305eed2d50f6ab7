# A buffer after a top-level input port whose net is a special net (140 inverters and a NAND):
# the port drives the buffer alone and the buffer every former load, and both analyses, updated
# incrementally, give every endpoint the slack of a full timing of the edited netlist, which
# is the reference analyser's (OpenSTA on the written netlist with the same constraints:
# y0 setup 8.764520 ns, hold 1.191352 ns; z setup 8.636034 ns, hold 0.021816 ns).
source tests/common/script_helpers.tcl
set n 140
set tmp $::env(TALVO_TEST_TMP)
set f [open $tmp/wide.v w]
set ports {}
for {set i 0} {$i < $n} {incr i} { lappend ports y$i }
puts $f "module wide(a, b, z, [join $ports {, }]);\n  input a, b;\n  output z;"
for {set i 0} {$i < $n} {incr i} { puts $f "  output y$i;" }
puts $f "  NAND2X1 g (.A(a), .B(b), .Y(z));"
for {set i 0} {$i < $n} {incr i} { puts $f "  INVX1 u$i (.A(a), .Y(y$i));" }
puts $f endmodule
close $f
load_lef tests/data/osu/osu018_stdcells.lef
load_lib {{tests/data/osu/osu018_stdcells.lib}}
output_of [list load_verilog $tmp/wide.v]
create_clock -name vclk -period 10
set_input_delay 0 -clock vclk [all_inputs]
set_output_delay 0 -clock vclk [all_outputs]
full_timing

set said [output_of {eco_insert_buffer BUFX2 -from wide/a}]
expect_in $said "Buffer wide/Vuruzavuvudar_BUF_ALLF_0 added to netlist."
expect_in [output_of {list_gatepin_connections wide/a}] "Successors:\nwide/Vuruzavuvudar_BUF_ALLF_0 (/A)."
set loads [output_of {list_gatepin_connections wide/Vuruzavuvudar_BUF_ALLF_0/Y}]
foreach load {wide/g (/A) wide/u0 (/A) wide/u139 (/A)} { expect_in $loads $load }

expect_incremental_equals_full "buffer after wide/a"
expect_pin_slacks "after the buffer" wide {
  {y0 {a, buffer, u0} 8.764520 1.191352}
  {y139 {a, buffer, u139} 8.764520 1.191352}
  {z {a, buffer, g} 8.636034 0.021816}
}

# The written netlist has the buffer between the port and its loads.
save_verilog $tmp/edited.v
set written [read_text $tmp/edited.v]
if {![regexp {BUFX2 Vuruzavuvudar_BUF_ALLF_0 \( \.A\(a\), \.Y\((\w+)\) \)} $written -> wire]} {
  error "no buffer driven by a in:\n$written"
}
expect_in $written "INVX1 u0 ( .A($wire)"
expect_in $written "NAND2X1 g ( .A($wire)"

# A buffer after a submodule's input port buffers the wire inside the submodule: the wire
# outside (the top-level input and its other load) stays as it was. OpenSTA on the written
# netlist: o0 setup 9.845840 ns, hold 0.058003 ns; o1 setup 9.978230 ns, hold 0.020614 ns.
clear_design_data
set f [open $tmp/hier.v w]
puts $f "module sub (a, b, y);\n  input a, b;\n  output y;\n  wire n0;"
puts $f "  NAND2X1 g0 (.A(a), .B(b), .Y(n0));\n  INVX1 g1 (.A(n0), .Y(y));\nendmodule"
puts $f "module top (i0, i1, o0, o1);\n  input i0, i1;\n  output o0, o1;"
puts $f "  sub u (.a(i0), .b(i1), .y(o0));\n  INVX1 g2 (.A(i0), .Y(o1));\nendmodule"
close $f
output_of [list load_verilog $tmp/hier.v]
create_clock -name vclk -period 10
set_input_delay 0 -clock vclk [all_inputs]
set_output_delay 0 -clock vclk [all_outputs]
full_timing
output_of {eco_insert_buffer BUFX2 -from sub/a}
set reach [output_of {list_gatepin_connections top/i0}]
expect_in $reach "top/g2 (/A)"
expect_in $reach "sub/Vuruzavuvudar_BUF_ALLF_0 (/A)"
expect_in [output_of {list_gatepin_connections sub/Vuruzavuvudar_BUF_ALLF_0/Y}] "Successors:\nsub/g0 (/A).\n"
expect_incremental_equals_full "buffer after sub/a"
expect_pin_slacks "after the buffer in sub" top {
  {o0 {i0, a, buffer, g0, g1} 9.845840 0.058003}
  {o1 {i0, g2} 9.978230 0.020614}
}
save_verilog $tmp/hier_edited.v
set written [read_text $tmp/hier_edited.v]
expect_in $written "INVX1 g2 ( .A(i0)"
expect_in $written "sub u ( .a(i0)"
