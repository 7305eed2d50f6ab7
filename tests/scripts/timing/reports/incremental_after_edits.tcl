# Every command that edits the netlist queues what it changed for the incremental timing of both
# analyses: after each edit, compute_delay and compute_slack with -incremental give at every
# timing endpoint the slack that a full timing of the edited netlist gives, setup and hold.
# The design is hierarchical (register-to-register paths through a submodule); each edit is
# timed incrementally from the full timing of the netlist before it. Gate sizing times its trials
# locally, which empties the setup delay queue: its kept resize, and what an edit queued before it,
# must still be queued when it returns. An edit that succeeds warns of nothing.
source tests/common/script_helpers.tcl
load_lef tests/data/osu/osu018_stdcells.lef
load_lib {{tests/data/osu/osu018_stdcells.lib}}
load_verilog tests/data/verilog/hier_registered_osu018.v
create_clock clk -period 0.3 -name clk

full_timing

foreach edit {
  {eco_insert_buffer BUFX2 -from logic_block/g3/Y}
  {eco_optimise_gatepin_timing logic_block/Vuruzavuvudar_BUF_ALLF_0/Y -slew -resize}
  {eco_optimise_gatepin_timing logic_block/Vuruzavuvudar_BUF_ALLF_0/Y -target endpoints -resize}
  {eco_insert_buffer BUFX4 -from top/r0/Q -to {logic_block/g3/B}}
  {eco_insert_buffer BUFX2 -from logic_block/Vuruzavuvudar_BUF_ALLF_0/Y -to {logic_block/l0/A logic_block/l1/A}}
  {remove_buffer logic_block/Vuruzavuvudar_BUF_MULTF_0}
  {eco_insert_new_component -name extra -type INVX1 -predecessors {top/g4/Y} -successors {{top/r3/D}}}
  {eco_replicate_component -component logic_block/g1 -successors {{logic_block/l1/B}} -name g1copy}
  {eco_swap_component_pins logic_block/g2/A logic_block/g2/B}
  {eco_set_component_libcell_type -component top/g4 -type INVX4 -overlapsmethod 0}
  {eco_upsize_component logic_block/g1}
  {eco_downsize_component top/g4}
  {eco_tmr_component top/extra}
  {set_max_fanout 2 logic_block/Vuruzavuvudar_BUF_ALLF_0/Y BUFX2 -arbitrary}
  {eco_insert_buffer BUFX2 -from logic_block/g0/Y; eco_optimise_gatepin_timing top/g4/Y -slew -resize}
} {
  set before [endpoint_slacks -longest]
  # The queueing asks no pin for connections against its direction (that warning is for callers' mistakes).
  output_without_direction_warnings $edit $edit
  foreach side {-longest -shortest} {
    if {![regexp {Gatepin: } [output_of [list list_incremental_update_queue $side]]]} {
      error "$edit: nothing queued for $side"
    }
  }
  expect_incremental_equals_full $edit
  if {![info exists changed]} { set changed 0 }
  if {[dict get $before TNS] != [dict get [endpoint_slacks -longest] TNS]} { incr changed }
}
# The edits are felt: the setup total moved with most of them.
if {$changed < 6} { error "only $changed edits moved the setup TNS" }
