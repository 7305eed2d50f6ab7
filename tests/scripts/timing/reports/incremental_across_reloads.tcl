# The connection lists a timing keeps are dropped pin by pin by each edit and all at once with the
# design. Each edit is timed incrementally from the edit before it, and the later edits make their
# lists where the earlier ones dropped theirs: a buffer inserted, a cell type changed, a buffer
# removed (its gatepins deleted), a buffer between two pins. Every incremental timing gives the
# slacks of a full timing. Then the design is cleared and loaded again in the same process: its
# full timing gives the first load's slacks, and the same edits time incrementally as before.
source tests/common/script_helpers.tcl
load_lef tests/data/osu/osu018_stdcells.lef
load_lib {{tests/data/osu/osu018_stdcells.lib}}

proc load_and_time {} {
  output_of {
    load_verilog tests/data/verilog/hier_registered_osu018.v
    create_clock clk -period 0.3 -name clk
  }
  full_timing
  return [list [endpoint_slacks -longest] [endpoint_slacks -shortest]]
}

set first [load_and_time]
foreach round {1 2} {
  foreach edit {
    {eco_insert_buffer BUFX2 -from logic_block/g3/Y}
    {eco_set_component_libcell_type -component top/g4 -type INVX4 -overlapsmethod 0}
    {remove_buffer logic_block/Vuruzavuvudar_BUF_ALLF_0}
    {eco_insert_buffer BUFX4 -from top/r0/Q -to {logic_block/g3/B}}
  } {
    output_of $edit
    expect_incremental_equals_full "load $round: $edit"
  }
  output_of clear_design_data
  if {$round == 1} {
    set again [load_and_time]
    if {$again ne $first} { error "the second load times differently from the first" }
  }
}
exit
