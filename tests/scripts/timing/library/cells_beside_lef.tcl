# Liberty cells that the cell table did not hold as the file names them, read into a table that
# existed before the load (from LEF data, or an earlier corner): a cell the LEF lacks, and a LEF
# cell whose Liberty pins are named otherwise, its output declared before the inputs its arcs
# name. Each is timed as a load of the same file without LEF data times it: its pins take their
# directions and its arcs their related pins from the file.
source tests/common/script_helpers.tcl

set tmp $env(TALVO_TEST_TMP)
# Constant tables: each arc is 0.1 ns whatever the slew and load.
proc table {} { return {index_1 ("0.01, 1.0"); index_2 ("0.001, 1.0"); values ("0.1, 0.1", "0.1, 0.1");} }
proc arc {related sense} {
  set t [table]
  return "timing() { related_pin : \"$related\"; timing_sense : $sense;
      cell_rise(t2) { $t } cell_fall(t2) { $t } rise_transition(t2) { $t } fall_transition(t2) { $t } }"
}
proc write_library {file cells} {
  set f [open $file w]
  puts $f "library(beside_lef) {
  delay_model : table_lookup; time_unit : \"1ns\"; voltage_unit : \"1V\"; current_unit : \"1uA\";
  pulling_resistance_unit : \"1kohm\"; capacitive_load_unit (1,pf);
  slew_upper_threshold_pct_rise : 80; slew_lower_threshold_pct_rise : 20;
  slew_upper_threshold_pct_fall : 80; slew_lower_threshold_pct_fall : 20;
  input_threshold_pct_rise : 50; input_threshold_pct_fall : 50;
  output_threshold_pct_rise : 50; output_threshold_pct_fall : 50;
  lu_table_template(t2) { variable_1 : input_net_transition; variable_2 : total_output_net_capacitance;
    index_1 (\"0.01, 1.0\"); index_2 (\"0.001, 1.0\"); }"
  foreach cell $cells { puts $f $cell }
  puts $f "}"
  close $f
}
# NAND2X1 is an OSU 0.18 um LEF macro with pins A, B and Y; LIBBUF is in no LEF.
set nand "cell (NAND2X1) { area : 2;
    pin (o) { direction : output; function : \"!(a&b)\"; [arc a negative_unate] [arc b negative_unate] }
    pin (a) { direction : input; capacitance : 0.002; }
    pin (b) { direction : input; capacitance : 0.002; } }"
set buf "cell (LIBBUF) { area : 2;
    pin (A) { direction : input; capacitance : 0.002; }
    pin (Y) { direction : output; function : \"A\"; [arc A positive_unate] } }"
write_library $tmp/both.lib [list $nand $buf]
write_library $tmp/nand_only.lib [list $nand]

set f [open $tmp/beside.v w]
puts $f {module beside (in1, in2, out);
  input in1, in2;
  output out;
  wire n1;
  NAND2X1 u1 (.a(in1), .b(in2), .o(n1));
  LIBBUF u2 (.A(n1), .Y(out));
endmodule}
close $f

set design "
  load_verilog $tmp/beside.v
  set_input_delay 0 \[all_inputs\]
  set_output_delay 0 \[all_outputs\]
  full_timing
"
set alone [fresh_endpoint_slacks "load_lib {{$tmp/both.lib}}\n$design"]
# Both arcs of the path timed: 0.2 ns from the inputs to the output.
expect_equal "without LEF data: setup slack at out" [dict get [lindex $alone 0] beside/out] -0.200000
expect_equal "without LEF data: hold slack at out" [dict get [lindex $alone 1] beside/out] 0.200000

set lef "load_lef {{tests/data/osu/osu018_stdcells.lef}}"
expect_same_endpoint_slacks "after the LEF" [fresh_endpoint_slacks "$lef\nload_lib {{$tmp/both.lib}}\n$design"] $alone

# Two corners, the second bringing a cell the first lacks: its hold analysis times it too.
set corners [fresh_endpoint_slacks "load_lib {{$tmp/nand_only.lib} {$tmp/both.lib}}
  load_verilog $tmp/beside.v
  set_input_delay 0 \[all_inputs\]
  set_output_delay 0 \[all_outputs\]
  output_of {
    report_timing -corner 0 -longest -backannotate
    report_timing -corner 1 -shortest -backannotate
  }"]
expect_equal "second corner: hold slack at out" [dict get [lindex $corners 1] beside/out] 0.200000
