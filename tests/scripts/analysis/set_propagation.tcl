# SET flow on c17 of the OSU 0.18 current-source cells: generation, propagation in both analysis
# modes and the timestamp modes, the listings, the exhaustive analysis with two profiles, the
# statistics and the three decks of a scenario; every refusal listed.
proc fails {script} {
  if {![catch {uplevel 1 $script}]} { error "did not fail: $script" }
}
load_lef tests/data/osu/osu018_stdcells.lef
load_lib {{tests/data/ccs/osu018_ccs.lib}}
load_verilog tests/data/set/c17_osu018.v
fails {propagate_SET_scenario_glitch -all}
foreach p {N1 N2 N3 N6 N7} { set_input_delay 0 $p }
foreach p {N22 N23} { set_load 0.01 -max -pin_load [get_ports $p] }
report_timing -corner 0 -longest -backannotate
set_static_probability -value 0.5 -startpoints
list_static_probabilities -significant_digits 3
set_SET_analysis_mode 0
create_SET_scenario U1/Y 0 10p 50p 100f
generate_SET_scenario_glitch -scenario 0 -corner 0 -req 2
propagate_SET_scenario_glitch -scenario 0
report_SET_scenario_timingpoints 0
report_SET_scenario_state -scenario 0
set_SET_analysis_mode 1
propagate_SET_scenario_glitch -all -corner 0
set_SET_glitch_propagation_mode 1
propagate_SET_scenario_glitch -scenario 0
set_SET_glitch_propagation_mode 2
propagate_SET_scenario_glitch -scenario 0
set_SET_glitch_propagation_mode 0
fails {propagate_SET_scenario_glitch -scenario 7}
fails {propagate_SET_glitch -gatepin U1/Y -rise {1.0 0.1} -fall {1.5 0.1}}
propagate_SET_glitch -gatepin U1/A -rise {1.0 0.1} -fall {1.5 0.1}
insert_gatepin_delayincremental_SET U5/A
set dir $env(TALVO_TEST_TMP)
# The decks need only the subcircuit headers, for the port order.
set f [open $dir/cells.sp w]
puts $f ".subckt NAND2X1 A B Y vdd gnd\n.ends"
close $f
save_SET_scenario_spice_deck 0 -setupsubcircuit $dir/cells.sp -output $dir/g.sp -powernet vdd -groundnet gnd -VDD 1.8
save_SET_scenario_model_spice_deck 0 -output $dir/m.sp -powernet vdd -groundnet gnd -VDD 1.8
propagate_SET_scenario_glitch -scenario 0
save_SET_scenario_traversed_components_to_spice_deck 0 -setupsubcircuit $dir/cells.sp -powernet vdd -groundnet gnd -output $dir/t.sp -corner 0
foreach f {g.sp m.sp t.sp} { if {![file exists $dir/$f]} { error "deck $f not written" } }
clear_SET_scenario 0
delete_particle_profile Particle_profile_0
create_particle_profile -name p1 -tdelay 0 -tau1 10p -tau2 50p -q 100f
create_particle_profile -name p2 -tdelay 0 -tau1 10p -tau2 50p -q -100f
perform_exhaustive_SET_analysis -req 2
if {[get_SET_scenarios_num] != 12} { error "exhaustive analysis made [get_SET_scenarios_num] scenarios" }
report_SET_statistics
list_all_gatepins_SET_analysis_info
