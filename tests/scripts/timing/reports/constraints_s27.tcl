# Constraints of the TAU 2015 s27 design through the console: clock, ports, loads, a false
# path, listings, the analysis and its total negative slack.
source tests/common/script_helpers.tcl
load_lib {{tests/data/tau2015/c17_Late.lib}}
refused {create_clock clk_net -period 1000}
load_verilog tests/data/tau2015/s27.v
create_clock clk_net -period 1000 -name clk
refused {create_clock G0 -period 10 -name clk}
set_input_delay 100 -clock clk [get_ports {G0 G1 G2 G3}]
set_input_transition 20 -rise [all_inputs]
set_output_delay 50 -clock clk -max [get_ports G17]
set_load 4 -max -pin_load [get_ports G17]
set_false_path -from [get_ports G0] -to [get_ports G17]
set_timing_derate 1.1 -cell_delay -longest s27/inst_1
report_clocks
list_gatepin_constraints s27/G17 -longest
list_false_path_gatepins
compute_delay -corner 0 -longest
report_timing -corner 0 -longest -backannotate
puts "TNS [get_TNS -longest]"

