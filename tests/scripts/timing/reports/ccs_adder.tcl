# The cell delay model in force chooses the forward walk of compute_delay; "-ccs" itself changes
# nothing. The adder's escaped port names pass from all_inputs to set_input_delay unchanged.
load_lef tests/data/osu/osu018_stdcells.lef
load_lib {{tests/data/ccs/osu018_ccs.lib}}
load_verilog examples/adder_osu018.v
set_input_delay 0 [all_inputs]
list_gatepin_constraints {adder/\a[7]} -longest
set_timing_model ccs
compute_delay -corner 0 -longest -ccs
set_timing_model nldm
compute_delay -corner 0 -longest -ccs
