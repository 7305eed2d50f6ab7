# A falling-edge counter whose enable comes from the rising edge: the data pins of its upper bits
# are reached from both edges through XOR and XNOR cells. Each edge's arrival at such a pin goes
# through the arcs' delays of its own input edges (a non-unate arc keeps only the worse of its
# two), and is checked against its own capture edge: the enable's, launched on the rising edge,
# half a period later, the counter's own bits a whole period later. The expected slacks (ns) are
# those an independent timer gives on the same netlist, library and SDC with a propagated clock.
source tests/common/script_helpers.tcl
load_lef tests/data/osu/osu035_stdcells.lef
load_lib {{tests/data/osu/osu035_stdcells.lib}}
load_verilog tests/data/osu/two_edges/two_edges_counter.v
source tests/data/osu/two_edges/two_edges_counter.sdc

#         end point  through                 setup       hold
set cases {
  {_26_/D  "XOR2X1 of en"              0.289404   0.463733}
  {_27_/D  "XNOR2X1"                   0.082665   0.463620}
  {_28_/D  "AOI21X1"                  -0.166907   0.457376}
  {_29_/D  "XOR2X1 of both edges"     -0.253264   0.463733}
  {_30_/D  "XNOR2X1 of both edges"    -0.454801   0.440794}
  {_31_/D  "XNOR2X1 of both edges"    -0.472623   0.411140}
}
report_timing -corner 0 -longest -backannotate
report_timing -corner 0 -shortest -backannotate
expect_pin_slacks "full timing" two_edges_counter $cases

# Edits before the XOR cells, each timed incrementally, give what a full timing gives.
set pins {}
foreach c $::cases { lappend pins two_edges_counter/[lindex $c 0] }
foreach edit {
  {eco_insert_buffer BUFX2 -from two_edges_counter/_19_/Y}
  {eco_insert_buffer BUFX4 -from two_edges_counter/_26_/Q}
  {eco_upsize_component two_edges_counter/_13_}
} {
  expect_edit_equals_full $edit $pins
}
