create_clock -name clk -period 4 [get_ports clk]
set_input_delay 0.5 -clock clk [get_ports {rn sn a b c}]
set_input_transition 0.3 [get_ports {rn sn a b c}]
set_output_delay 0.5 -clock clk [get_ports {y z w}]
