# SET set-up on c17 of OSU 0.18 NAND2X1 cells: profiles, scenarios, their file, case analysis,
# cubes and a generation on a driver without parasitics; every refusal listed.
source tests/common/script_helpers.tcl
load_lef tests/data/osu/osu018_stdcells.lef
load_lib {{tests/data/osu/osu018_stdcells.lib}}
load_verilog tests/data/set/c17_osu018.v
create_particle_profile -name p1 -tdelay 1n -tau1 10p -tau2 50p -q 20f
list_particle_profiles
refused {create_particle_profile -tdelay 1n -tau1 10p -tau2 50p -q 20f -x y}
create_SET_scenario U1/Y 0 10p 50p 20f
create_SET_scenario U1/Y 0 10p 50p 20f
create_SET_scenario U2/Y U3/B -profile p1
clear_SET_scenario 0
if {[get_SET_scenarios_num] != 3} { error "slots counted wrong" }
create_SET_scenario U3/Y -profile p1
create_SET_scenario_case_analysis -scenario 0 1 {U2/B}
list_SET_scenario_case_analysis -scenario 0
refused {create_SET_scenario_case_analysis -scenario 0 0 {U2/B}}
refused {delete_particle_profile p1}
list_cubes_propagating_input_SETs_to_output U1/Y -inputSET dc 1e
set f [file join $env(TALVO_TEST_TMP) c17.set]
set out [open $f w]
puts -nonewline $out "# c17 strikes\nU4/Y U6/B 0 10p 50p 100f\nU3/Y U5/B 0 10p 50p -200f"
close $out
load_SET_scenarios $f
if {[get_SET_scenarios_num] != 2} { error "file not read to its last line" }
report_timing -corner 0 -longest -backannotate
generate_SET_scenario_glitch -all -corner 0 -req 2
report_SET_scenario_state -all
list_SET_scenarios
refused {generate_SET_scenario_glitch -scenario 0 -corner 3}
clear_SET_info
