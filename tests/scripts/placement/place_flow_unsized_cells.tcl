# Cells the timing library brought that the LEF has no macro for have no size. The recommended
# flow refuses them at the floorplan, naming the cells and how many components use each, before
# any placement (global placement would skip them and detailed placement stop on cells outside
# the rows). A library cell without a size that the netlist does not use is no reason to refuse.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set_tempoutputdirectory $tmp/
set threads 2
set pin_layers {metal1 metal2}
set corewidth ""
set utilisation 70

# The LEF without the NOR2X1 and XOR2X1 macros (the netlist uses the first, not the second).
set fh [open tests/data/osu/osu018_stdcells.lef]
set text [read $fh]
close $fh
foreach cell {NOR2X1 XOR2X1} {
  if {![regsub "MACRO $cell\n.*?END $cell\n" $text {} text]} { error "no macro $cell in the LEF" }
}
set lef $tmp/two_macros_short.lef
set fh [open $lef w]
puts -nonewline $fh $text
close $fh

load_lib tests/data/osu/osu018_stdcells.lib
set verilog tests/data/osu/five_cells/five_cells.v
set def_out $tmp/five_cells.def
set message [refused {source examples/place_flow.tcl}]
expect_in $message "ERROR: place_flow.tcl: the LEF gives no size (no MACRO with a SIZE) to the library cells of 1\
  component: NOR2X1 (1). Load a LEF with their macros before the netlist."
if {[lsearch -exact $place_flow(steps) "global placement"] >= 0} { error "placed: $place_flow(steps)" }
if {[file exists $def_out]} { error "$def_out written" }

# With every macro, the Liberty file loaded first again, the flow places the design.
clear_design_data -lef
load_lib tests/data/osu/osu018_stdcells.lib
set lef tests/data/osu/osu018_stdcells.lef
source examples/place_flow.tcl
expect_equal "legal" $place_flow(legal) legal
