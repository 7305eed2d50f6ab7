# legalise_components refusals: each its ERROR line and a Tcl error; a run that cannot place
# every cell puts the placement, the row contents and the placement state back as they were,
# while among several orders one whose cell finds no row is only dropped.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set lef tests/data/osu/osu018_stdcells.lef

refused {legalise_components -order 0 -blockagesmethod 0}
load_lef $lef
load_verilog examples/adder_osu018.v
refused {legalise_components -order 0 -blockagesmethod 0}
initialise_floorplan -utilisation 95 -aspectratio 1
refused {legalise_components -order 0 -blockagesmethod 0}
refused {legalise_components -order 0 -blockagesmethod}
refused {legalise_components -order 0 -timingdriven longest}
refused {legalise_components -order 4 -blockagesmethod 0}
refused {legalise_components -order -1 -blockagesmethod 0}
refused {legalise_components -order x -blockagesmethod 0}
refused {legalise_components -order 0 -blockagesmethod -1}
refused {legalise_components -order 0 -blockagesmethod 0 -htmlreport}
refused {legalise_MRHC_components -order 0}

io_place
random_placement_def $lef $tmp/floorplan.def $tmp/random.def 3

proc rowtext {} { return [output_of list_row_contents] }

# A core too small for its cells, then a blockage over every row: nothing may change.
foreach bbox {{20 20 100 100} {0 0 1000 1000}} {
  clear_design_data
  load_def $tmp/random.def
  create_placement_blockage -bbox $bbox
  set_placementstate 9 {1 0 0 0 1}
  save_def $tmp/before.def
  set rows [rowtext]
  refused {legalise_components -order 0 -blockagesmethod 0}
  save_def $tmp/after.def
  if {[def_components $tmp/before.def] ne [def_components $tmp/after.def]} { error "a refused run moved cells" }
  if {[rowtext] ne $rows} { error "a refused run changed the rows" }
  report_design
}

# A report into a missing directory refuses the run before anything moves; so does timing
# without a timing library. legalise_MRHC_components checks its order and the placement state.
clear_design_data
load_def $tmp/random.def
set_placementstate 9 {1 0 0 0 0}
save_def $tmp/before.def
refused {legalise_components -order 0 -blockagesmethod 1 -htmlreport $tmp/missing/report.html}
refused {legalise_components -order 0 -blockagesmethod 0 -timingdriven longest}
save_def $tmp/after.def
if {[def_components $tmp/before.def] ne [def_components $tmp/after.def]} { error "a refused run moved cells" }
refused {legalise_MRHC_components -order x}
refused {legalise_MRHC_components -order -1}
refused {legalise_MRHC_components -order 4 -timingdriven}
refused {legalise_MRHC_components}
legalise_components -order 1 -blockagesmethod 1
refused {legalise_MRHC_components -order 0}
report_design

# A core whose free width fits every cell, yet the increasing order packs the rows so that its
# last cell finds no row with room: run alone, that order has room made for the cell in the rows
# (and says which cell needed it), the placement legal; among all orders it is dropped while the
# others finish, and the cheapest of them is kept (by either search).
clear_design_data
load_def tests/data/def/full_rows.def
set_placementstate 9 {1 0 0 0 0}
set log [output_of {legalise_components -order 1 -blockagesmethod 0}]
expect_in $log "INFO: Increasing Selection Order left 1 Components without a subrow: room made for them in the rows"
expect_in $log "Components moved: fullrows/d"
if {![check_placement_is_legal]} { error "increasing order: not legal" }
save_def -nets $tmp/legal_increasing.def
set check [exec python3 tests/tools/check_legal_placement.py --lef $lef $tmp/legal_increasing.def]
if {![string match "*violations: 0*" $check]} { error "increasing order: checker: $check" }
report_design
foreach method {0 1} {
  clear_design_data
  load_def tests/data/def/full_rows.def
  set_placementstate 9 {1 0 0 0 0}
  legalise_components -order 0 -blockagesmethod $method
  if {![check_placement_is_legal]} { error "method $method: not legal" }
  report_design
  save_def -nets $tmp/legal$method.def
  set check [exec python3 tests/tools/check_legal_placement.py --lef $lef $tmp/legal$method.def]
  if {![string match "*violations: 0*" $check]} { error "method $method: checker: $check" }
}
