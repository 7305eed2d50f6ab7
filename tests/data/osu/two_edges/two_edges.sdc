create_clock -name clk -period 1 [get_ports clk]
set_input_delay 0.1 -clock clk -clock_fall [get_ports a]
set_output_delay 0.2 -clock clk [get_ports y]
set_output_delay 0.3 -clock clk [get_ports z]
