create_clock -name clk -period 2 [get_ports clk]
set_input_delay 0.3 -clock clk [get_ports en]
set_output_delay 0.4 -clock clk [get_ports {q[*]}]
