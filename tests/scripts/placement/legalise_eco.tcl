# A cell made wider by eco_set_component_libcell_type overlaps its neighbour; with -legalisation
# the rows are legalised again and the placement is legal.
load_lef tests/data/osu/osu018_stdcells.lef
load_lib tests/data/osu/osu018_stdcells.lib
load_def tests/data/def/legal_names.def
legalise_components -order 1 -blockagesmethod 0
eco_set_component_libcell_type -component {names/c;d} -type INVX8 -overlapsmethod 1 -legalisation -order 1
check_placement_is_legal
list_row_contents -row 0

# With subrow reassignment: Q widened to INVX4 and P share the subrow left of the fixed F, the
# subrow P's order leads to, where subrow assignment puts P past F. The edit's legalisation is
# the row legaliser's own run with the same switches.
proc row0 {} {
  log_output_to_file $::env(TALVO_TEST_TMP)/row0.txt
  list_row_contents -row 0
  close_log_output_file
  set f [open $::env(TALVO_TEST_TMP)/row0.txt]; set text [read $f]; close $f
  return $text
}
proc edited {args} {
  clear_design_data
  load_def tests/data/def/split_row.def
  eco_set_component_libcell_type -component split/Q -type INVX4 -overlapsmethod 1 {*}$args
}
edited -legalisation -order 1 -blockagesmethod 1
check_placement_is_legal
set srr [row0]
puts $srr
edited
legalise_components -order 1 -blockagesmethod 1
if {[row0] ne $srr} { error "the edit's legalisation differs from legalise_components" }
edited -legalisation -order 1 -blockagesmethod 0
if {[row0] eq $srr} { error "subrow assignment and reassignment agree: the fixture shows nothing" }
