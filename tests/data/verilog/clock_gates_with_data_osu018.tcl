# clock_gates_with_data_osu018.v on the OSU 0.18 um cells, with a 10 ns clock and the delays of its
# inputs and outputs, as the timing tests of its clock gates take it.
load_lib {{tests/data/osu/osu018_stdcells.lib}}
load_verilog tests/data/verilog/clock_gates_with_data_osu018.v
create_clock clk -period 10 -name clk
set_input_delay 1 -clock clk [get_ports {en d sel}]
set_input_delay 7 -clock clk [get_ports d2]
set_input_delay 0 -clock clk [get_ports d3]
set_output_delay 1 -clock clk [get_ports {gout qout o2 o3 o4}]
