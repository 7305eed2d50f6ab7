# Capacitance-ratio reports on hand-made cells: a NAND2 (input capacitances 0.002 and 0.004)
# driving a 0.03 pF output load has Cout/Cin 10; an input with only rise and fall capacitances
# averages them; a list with an input pin, an unknown pin, a wrong corner or switch is refused;
# and the equivalent resistances of a CCS cell per corner and pin.
source tests/common/script_helpers.tcl

set dir $env(TALVO_TEST_TMP)
set f [open $dir/r.v w]
puts $f "module r (a, b, y, z, t);\n  input a, b;\n  output y, z, t;\n  NAND2X1 u1 (.A(a), .B(b), .Y(y));\n  INVRF u2 (.A(a), .Y(z));\n  TIEH u3 (.Y(t));\nendmodule"
close $f
refused {report_gatepins_capacitance_ratios -corner 0 {u1/Y}}
refused {report_cell_equivalent_pulldown_resistance -cell INVX1 -corner {0} -capacitance 0.01}
load_lib {{tests/data/liberty/ratio_cells.lib}}
load_verilog $dir/r.v
refused {report_gatepins_capacitance_ratios -corner 0 {u1/Y}}
set_load 0.03 -max -pin_load [get_ports y]
set_load 0.03 -max -pin_load [get_ports z]
compute_delay -corner 0 -longest

set text [output_of {report_gatepins_capacitance_ratios -corner 0 {u1/Y u2/Y u3/Y}}]
expect_in $text "INFO: Reporting Capacitance Ratios (Cout/Cin) for Specified Gatepins."
expect_in $text "1: r/u1/Y (/NAND2X1) Capacitance Ratio (Cout/Cin): 10.000000"
expect_in $text "2: r/u2/Y (/INVRF) Capacitance Ratio (Cout/Cin): 10.000000"
# A cell without inputs has nothing to divide by: ratio 0, not inf.
expect_in $text "3: r/u3/Y (/TIEH) Capacitance Ratio (Cout/Cin): 0.000000"
report_gatepins_capacitance_ratios -corner 0 {u1/Y} -longest
refused {report_gatepins_capacitance_ratios -corner 0 {u1/Y u1/A}}
refused {report_gatepins_capacitance_ratios -corner 0 {u1/nosuch}}
refused {report_gatepins_capacitance_ratios -corner 1 {u1/Y}}
refused {report_gatepins_capacitance_ratios -corner x {u1/Y}}
refused {report_gatepins_capacitance_ratios -corner 0 {}}
refused {report_gatepins_capacitance_ratios -corner 0 {u1/Y} -rise}
# No clocked check ran: no worst path to pool.
refused {report_critical_capacitance_ratios -sort}
refused {report_critical_capacitance_ratios -async -sort}

# Equivalent resistances from the CCS current vectors: one block per pin, 0 for an input.
clear_lib_data
load_lib {{tests/data/ccs/osu018_ccs.lib}}
set text [output_of {report_cell_equivalent_pulldown_resistance -cell INVX1 -corner {0} -capacitance 0.01}]
expect_in $text "Corner: 0"
expect_in $text "pin (A) \{\n\tEquivalent Pull-Down Resistance: 0.000000 kOhm\n\}"
expect_in $text "pin (Y) \{"
puts $text
set text [output_of {report_cell_equivalent_pullup_resistance -cell INVX1 -corner {0} -capacitance 0.01}]
expect_in $text "Equivalent Pull-Up Resistance:"
puts $text
refused {report_cell_equivalent_pulldown_resistance -cell INVX1 -corner {7} -capacitance 0.01}
refused {report_cell_equivalent_pulldown_resistance -cell INVX1 -corner {x} -capacitance 0.01}
refused {report_cell_equivalent_pulldown_resistance -cell NOSUCH -corner {0} -capacitance 0.01}
refused {report_cell_equivalent_pulldown_resistance -cell INVX1 -corner {0} -capacitance abc}
refused {report_cell_equivalent_pulldown_resistance -cell INVX1 -corner {0} -load 0.01}
