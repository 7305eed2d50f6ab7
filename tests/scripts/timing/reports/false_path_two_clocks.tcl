# A false path with two clocks: the flip-flops on clk, the ports' delays from a virtual clock vio,
# so that r2/D is reached by data of both clocks (vio's through u1/A and u1/C, clk's through
# u1/B). The data a false path takes away give r2/D no arrival and, where they were a clock's
# only data, no launch clock to check. The expected slacks (ns) are OpenSTA's on the same netlist,
# library and constraints. Before, the launch clocks' arrivals kept the false path's data: r2/D
# had its slacks without the false path (setup 0.123592, hold 0.081456) in every case.
source tests/common/script_helpers.tcl
set tmp $::env(TALVO_TEST_TMP)
set f [open $tmp/fp2.v w]
puts $f {module fp2 (clk, a, b, c, y);
  input clk, a, b, c;
  output y;
  wire q1, n1, n2, q2;
  DFFPOSX1 r1 (.D(b), .CLK(clk), .Q(q1));
  NAND3X1 u1 (.A(a), .B(q1), .C(c), .Y(n1));
  INVX1 u2 (.A(n1), .Y(n2));
  DFFPOSX1 r2 (.D(n2), .CLK(clk), .Q(q2));
  BUFX2 u3 (.A(q2), .Y(y));
endmodule}
close $f
output_of { load_lib {{tests/data/osu/osu018_stdcells.lib}} }

#  false path                        r2/D setup  r2/D hold
set cases {
  {{-from [get_ports a]}              0.432590   0.172458}
  {{-through [get_pins u1/A]}         0.432590   0.172458}
  {{-hold -from [get_ports a]}        0.123592   0.172458}
  {{-setup -from [get_ports a]}       0.432590   0.081456}
  {{-from [get_ports {a c}]}          0.558407   0.179278}
}
foreach c $cases {
  lassign $c exception setup hold
  output_of {
    catch clear_design_data
    load_verilog $tmp/fp2.v
    create_clock -name clk -period 1 [get_ports clk]
    create_clock -name vio -period 1
    set_input_delay -max 0.6 -clock vio [get_ports a]
    set_input_delay -min 0 -clock vio [get_ports a]
    set_input_delay 0.05 -clock vio [get_ports b]
    set_input_delay -max 0.3 -clock vio [get_ports c]
    set_input_delay -min 0.1 -clock vio [get_ports c]
    set_output_delay 0.1 -clock vio [get_ports y]
    eval set_false_path $exception
    report_timing -corner 0 -longest -backannotate
    report_timing -corner 0 -shortest -backannotate
  }
  expect_pin_slacks "set_false_path $exception" fp2 [list [list r2/D "clk and vio" $setup $hold]]
  # An edit into u1, which an incremental update times again from its inputs, gives what a full
  # timing gives.
  expect_edit_equals_full {eco_insert_buffer BUFX2 -from fp2/r1/Q} {fp2/r2/D}
}

# The same with the CCS model, each edge taking the current source's delays. Its library has no
# checks of the flip-flop (nor NAND3X1 and BUFX2): the output y is the end point. A false path from
# a gives y the slacks of the same constraints without a's delays, which leave a's data untimed.
set f [open $tmp/fp2_ccs.v w]
puts $f {module fp2 (clk, a, b, c, y);
  input clk, a, b, c;
  output y;
  wire q1, n1;
  DFFPOSX1 r1 (.D(b), .CLK(clk), .Q(q1));
  AOI21X1 u1 (.A(a), .B(q1), .C(c), .Y(n1));
  INVX1 u2 (.A(n1), .Y(y));
endmodule}
close $f
output_of {
  catch clear_design_data
  clear_lib_data
  load_lib {{tests/data/ccs/osu018_ccs.lib}}
  set_timing_model ccs
}
foreach constrained {a {}} {
  output_of {
    catch clear_design_data
    load_verilog $tmp/fp2_ccs.v
    create_clock -name clk -period 1 [get_ports clk]
    create_clock -name vio -period 1
    if {$constrained eq "a"} {
      set_input_delay -max 0.6 -clock vio [get_ports a]
      set_input_delay -min 0 -clock vio [get_ports a]
      set_false_path -from [get_ports a]
    }
    set_input_delay 0.05 -clock vio [get_ports b]
    set_input_delay -max 0.3 -clock vio [get_ports c]
    set_input_delay -min 0.1 -clock vio [get_ports c]
    set_output_delay 0.1 -clock vio [get_ports y]
    report_timing -corner 0 -longest -backannotate
    report_timing -corner 0 -shortest -backannotate
  }
  set ccs($constrained) [pin_slacks_of fp2/y]
}
expect_equal "CCS: a false path from a against a untimed" $ccs(a) $ccs()
puts "false path two clocks: ok"
