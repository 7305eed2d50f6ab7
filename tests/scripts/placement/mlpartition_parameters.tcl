# The own partitioner's parameters: the defaults of the report, the setters' refusals (each a Tcl
# error that changes nothing), the heap-value weights given together, and one value per flow step.
proc refused {script} {
  if {![catch {uplevel 1 $script} message]} { error "accepted: $script" }
  if {$message ne ""} { puts $message }
}
load_lef {tests/data/osu/osu018_stdcells.lef}
load_verilog examples/adder_osu018.v
report_mlpartition_parameters

set_mlpartition_heap_gains_multipliers -area 50 -gain 50 -timing 0 -userdefined 0
refused {set_mlpartition_heap_gains_multipliers -gain 50 -area 30 -timing 10 -userdefined 5}
refused {set_mlpartition_heap_gains_multipliers -gain 50 -area 50 -timing 0}
refused {set_mlpartition_heap_gains_multipliers -gain -5 -area 105 -timing 0 -userdefined 0}
report_mlpartition_parameters
# Typed thirds do not add up to 100 in binary arithmetic.
set_mlpartition_heap_gains_multipliers -gain 33.3 -area 33.3 -timing 33.4 -userdefined 0

set_mlkwaypartition_heap_size_strategy 3
refused {set_mlkwaypartition_heap_size_strategy 4}
refused {set_mlpartition_movable_objects_type -1}
set_mlbipartition_arearatio_errorthreshold 0
refused {set_mlbipartition_arearatio_errorthreshold -0.1}
refused {set_mlpartition_early_exit_FM_iterations_cutsize_increment_bound 0}
refused {set_mlbipartition_gains_counting_type x}
refused {set_mlbipartition_gains_counting_type 0 1}
set_mlbipartition_gains_counting_type 1
set_mlpartition_level_mlobjects_bound 0

# A setter in flow step 2 leaves flow step 0 alone.
set_flowstep 2
set_mlkwaypartition_arearatio 5
set_flowstep 0
report_mlpartition_parameters
set_flowstep 2
report_mlpartition_parameters
