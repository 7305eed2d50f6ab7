# eco_move_cell on a placed design whose wire estimates follow the placement: the moved cells'
# drivers and outputs are queued, so compute_delay and compute_slack with -incremental give every
# pin the arrival of a full timing, with the lumped and with the pi-model wires.
source tests/common/script_helpers.tcl
load_lef tests/data/osu/osu018_stdcells.lef
load_lib {{tests/data/osu/osu018_stdcells.lib}}
load_def tests/data/def/adder_qflow.def
set_input_delay 0 [all_inputs]
set_output_delay 0 [all_outputs]
set pins [get_gatepins]

proc arrivals {} {
  set list {}
  foreach pin $::pins { lappend list [get_pin_AT $pin -longest -max] }
  return $list
}

# Per wire model, three cells of the first row taken to far corners of the core (long wires
# instead of short ones), then three more moves.
foreach {mode moves} {
  lumpedRC {adder/XOR2X1_10 600 500 adder/NAND2X1_76 610 500 adder/NOR2X1_45 20 600}
  pimodelRC {adder/XOR2X1_10 20 20 adder/NAND2X1_76 300 300 adder/NOR2X1_45 600 20}
} {
  output_of [list set_timing_RC_mode $mode]
  output_of { report_timing -corner 0 -longest -backannotate }
  set before [arrivals]
  foreach {cell x y} $moves {
    output_of [list eco_move_cell -coordinate [list $x $y] $cell]
  }
  output_of {
    compute_delay -corner 0 -longest -incremental
    compute_slack -corner 0 -longest -backannotate -incremental
  }
  set incremental [arrivals]
  output_of { report_timing -corner 0 -longest -backannotate }
  set moved 0
  foreach pin $pins a $incremental b [arrivals] c $before {
    expect_equal "$mode $pin" $a $b
    if {$b != $c} { incr moved }
  }
  # The moves are felt well beyond the moved cells.
  if {$moved < 20} { error "$mode: only $moved arrivals moved" }
}
