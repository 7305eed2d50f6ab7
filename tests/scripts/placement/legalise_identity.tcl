# Row legalisation of an already legal placement (the EPFL adder as graywolf placed it) keeps
# every cell where it is; the placement is then finalised, and the legal DEF reads back the same.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
load_lef tests/data/osu/osu018_stdcells.lef
load_def tests/data/def/adder_qflow.def
save_def $tmp/before.def
save_def -nets $tmp/before_rows.def
legalise_components -order 0 -blockagesmethod 0
if {![check_placement_is_legal]} { error "the legaliser's own check finds the placement illegal" }
report_design
save_def -nets $tmp/after.def
# The checker apart from the program: legal, and not one cell displaced.
set check [exec python3 tests/tools/check_legal_placement.py --lef tests/data/osu/osu018_stdcells.lef $tmp/after.def \
               --reference $tmp/before_rows.def]
puts $check
if {![string match "*violations: 0*" $check] || ![string match "*displacement total: 0.000 mean: 0.000 max: 0.000*" $check]} {
  error "checker: $check"
}

if {[def_components $tmp/before.def] ne [def_components $tmp/after.def]} { error "a legal cell moved" }

# The saved legal placement, read by a fresh design, is legal as it stands.
clear_design_data
load_def $tmp/after.def
save_def $tmp/again.def
if {[def_components $tmp/again.def] ne [def_components $tmp/after.def]} { error "positions changed on the way back" }
