create_clock clk -period 0.5 -name clk
set_input_delay 0.4 -clock clk [get_ports a]
set_input_delay 0 -clock clk [get_ports b]
set_output_delay 0.2 -clock clk [get_ports y]
set_load 0.01 -pin_load [get_ports y]
