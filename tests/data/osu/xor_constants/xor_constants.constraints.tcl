create_clock clk -period 10 -name clk
set_input_delay 0.1 -clock clk -rise [get_ports a]
set_input_delay 0.6 -clock clk -fall [get_ports a]
set_input_delay 0.1 -clock clk [get_ports c]
set_input_transition 1.2 -rise [get_ports a]
set_input_transition 0.02 -fall [get_ports a]
set_input_transition 0.1 [get_ports c]
