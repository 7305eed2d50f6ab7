# The recommended flow on cores of odd sizes and shapes, and on a design of a few cells.
# A core whose rows hold less than the cells is refused at the floorplan with both areas, before
# any placement, even where the core itself (a width that is no whole number of sites) would
# hold them; rows the cells fill exactly get them all. A core 15 times as wide as high gets its
# top-level pins, bins shaped like it and a legal placement; so does a design of five cells, one
# of set/reset flip-flops and narrow gates on rows within a site of full, and one whose rows its
# few cells fill exactly, where the area report rounds the cells' area up.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set_tempoutputdirectory $tmp/
set pin_layers {metal1 metal2}
set threads 2
set lef tests/data/osu/osu018_stdcells.lef
set verilog examples/adder_osu018.v
set def_out $tmp/adder.def

# The adder's cells take 23,520 um2. In 181 x 130 um the core holds 23,530 um2, its 13 rows of
# 226 sites (180.8 um) 23,504.
foreach {corewidth coreheight want_rows want_percent} {
  181.0 130 23504.000 100
  120.0 130 15600.000 151
} {
  set message [refused {source examples/place_flow.tcl}]
  expect_in $message [format "ERROR: The Cells' Area (23520.000 um^2) is larger than the Core's Rows' Area (%s um^2,\
    a %.3f x %.3f Core at %s%% Utilisation): the Cells cannot be placed in it." $want_rows $corewidth $coreheight $want_percent]
  if {[lsearch -exact $place_flow(steps) "global placement"] >= 0} { error "$corewidth x $coreheight placed: $place_flow(steps)" }
  if {[file exists $def_out]} { error "$corewidth x $coreheight: $def_out written" }
  set lef ""
  set verilog ""
}

proc check_legal {def} {
  set check [exec python3 tests/tools/check_legal_placement.py --lef tests/data/osu/osu018_stdcells.lef $def]
  expect_in $check "\noverlaps: 0"
  expect_in $check "\nviolations: 0"
}

# Rows the cells fill exactly (2,940 sites in all): the orders leave cells that no row has room
# for, and the last pass makes it by trading cells of the rows for narrower ones of rows nearby;
# the legalisation's log names them.
foreach {corewidth coreheight} {168 140  156.8 150  196 120} {
  source examples/place_flow.tcl
  expect_equal "$corewidth x $coreheight, legal" $place_flow(legal) legal
  expect_equal "$corewidth x $coreheight, utilisation" $place_flow(utilisation) 100
  expect_in [read_text [glob $logs/place_*_legalisation.log]] "Components without a subrow: room made for them in the rows"
  check_legal $def_out
}

# 4 rows of 743 sites: the West and East sides hold 40 pins each of the 385, and the South and
# North sides must take the rest.
set corewidth 594.6
set coreheight 40
source examples/place_flow.tcl
expect_equal "wide core, legal" $place_flow(legal) legal
expect_equal "wide core, pins" $place_flow(ports) 385
if {$place_flow(overlap) > $place_flow(overlap_bound)} { error "wide core: overlap $place_flow(overlap)" }
lassign $place_flow(bins) nx ny
if {$nx < 5 * $ny} { error "wide core: bins $place_flow(bins)" }
check_legal $def_out

# Five cells: fewer bins than the spreading takes by the square root of the count.
clear_design_data -verilog
set verilog tests/data/osu/five_cells/five_cells.v
set corewidth ""
set utilisation 70
set def_out $tmp/five_cells.def
source examples/place_flow.tcl
expect_equal "five cells, legal" $place_flow(legal) legal
expect_equal "five cells, bins" $place_flow(bins) {5 5}
check_legal $def_out

# 40 set/reset flip-flops (DFFSR, 22 sites) among 171 gates of 2 to 7 sites, 1,699 sites in all,
# on rows within a site of full (20 rows of 85 sites, 25 of 68): the rows round the cells the
# orders leave over are full, and what room is left lies rows away, where no trade with a row
# nearby reaches it; the last pass brings it over row by row.
clear_design_data -verilog
set verilog tests/data/osu/reset_regs/reset_regs.v
set def_out $tmp/reset_regs.def
foreach {corewidth coreheight} {68 200  54.4 250} {
  set logs $tmp/reset_regs_${corewidth}_logs
  source examples/place_flow.tcl
  expect_equal "reset_regs $corewidth x $coreheight, legal" $place_flow(legal) legal
  expect_in [read_text [glob $logs/place_*_legalisation.log]] "Components without a subrow: room made for them in the rows"
  check_legal $def_out
  expect_equal "reset_regs $corewidth x $coreheight, placed cells" \
    [llength [regexp -all -inline {\+ PLACED} [def_components $def_out]]] 211
  set verilog ""
}

# Four Nangate cells of 11 sites, 2.926 um2 (the area report's 2.93): at 70 % their nearest whole
# rows and sites are one row of 11 sites, which they fill exactly.
clear_design_data -lef
set lef {tests/data/nangate45/NangateOpenCellLibrary.tech.lef tests/data/nangate45/NangateOpenCellLibrary.macro.mod.lef}
set verilog $tmp/four_cells.v
set f [open $verilog w]
puts $f {module four_cells (a, b, y);
  input a, b;
  output y;
  wire n1, n2, n3;
  NAND2_X1 u1 (.A1(a), .A2(b), .ZN(n1));
  INV_X1 u2 (.A(n1), .ZN(n2));
  INV_X2 u3 (.A(n2), .ZN(n3));
  NOR2_X1 u4 (.A1(n3), .A2(a), .ZN(y));
endmodule}
close $f
set corewidth ""
set utilisation 70
set pin_layers {metal1 metal2}
set logs $tmp/four_cells_logs
set def_out $tmp/four_cells.def
source examples/place_flow.tcl
expect_equal "four cells, core" $place_flow(core) "2.090, 1.400"
expect_equal "four cells, legal" $place_flow(legal) legal
set check [exec python3 tests/tools/check_legal_placement.py --lef [lindex $lef 0] --lef [lindex $lef 1] $def_out]
expect_in $check "\noverlaps: 0"
expect_in $check "\nviolations: 0"
exit
