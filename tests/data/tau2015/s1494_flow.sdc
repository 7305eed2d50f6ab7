# An SDC file as a synthesis flow writes it for s1494: the design named first, the clock and
# its port in variables, the clock queried back for -clock, the inputs without the clock port,
# design rules on the design, a path group, port filters, a constant input.
current_design s1494
set clk_name blif_clk_net
set clk_port [get_ports $clk_name]
create_clock -name $clk_name -period 1.0 $clk_port
set non_clock_inputs [remove_from_collection [all_inputs] $clk_port]
set_input_delay 0.0 -clock [get_clocks $clk_name] $non_clock_inputs
set_output_delay 0.0 -clock [get_clocks $clk_name] [all_outputs]
set_load 0.01 [all_outputs]
set_driving_cell -lib_cell INVX1 [all_inputs]
set_max_fanout 20 [current_design]
set_max_transition 0.5 [current_design]
set_propagated_clock [all_clocks]
group_path -name reg2reg -from [all_registers] -to [all_registers]
set_input_delay 7.0 -clock [all_clocks] [get_ports {v1 v3}]
set_output_delay 3.0 -clock [get_clocks $clk_name] [get_ports -filter "direction == output" *]
set_input_transition 4.0 [remove_from_collection [get_ports -filter "direction == input" *] $clk_port]
set_case_analysis 0 [get_ports v3]
