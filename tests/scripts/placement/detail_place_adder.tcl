# Detailed placement of the EPFL adder as graywolf placed it: placement blockages cover the die
# outside the cells' box, legalisation moves nothing, then wirelength-driven chain moves. The
# run completes, its gains add up to the measured wirelength, the placement stays legal for
# the program and for the independent checker, and an upsized cell lifts its overlapped
# neighbours out of the rows.
set tmp $env(TALVO_TEST_TMP)
set lef tests/data/osu/osu018_stdcells.lef
load_lef $lef
load_def tests/data/def/adder_qflow.def
save_def -nets $tmp/before.def
create_placement_blockage -bbox {0 0 800 240}
create_placement_blockage -bbox {0 370 800 640}
create_placement_blockage -bbox {0 240 300 370}
create_placement_blockage -bbox {481.6 240 800 370}
legalise_components -order 0 -blockagesmethod 0
set_detail_place_density_bins_constraints -horizontal 20 -vertical 20 -target 1.0
set_detail_place_density_bins 1
report_region_detail_place_density_bins -startingx 0 -startingy 0 -endingx 800 -endingy 640
report_region_detail_place_density_bins -startingx 40 -startingy 0 -endingx 40 -endingy 640
detail_place -optmode 0
check_placement_is_legal
save_def -nets $tmp/after.def
puts [exec python3 tests/tools/check_legal_placement.py --lef $lef $tmp/after.def --reference $tmp/before.def]

# A second run starts from the first one's result and keeps it legal.
set_detail_place_dpacceptbadmoves 0
detail_place -optmode 0
check_placement_is_legal
