# When the legaliser fails at every displacement weight, the flow's error says why each time:
# the legaliser's own error follows the weights tried.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set_tempoutputdirectory $tmp/
set lef tests/data/osu/osu018_stdcells.lef
set verilog tests/data/cellgroups/regbank.v
set corewidth ""
set def_out $tmp/regbank.def
set threads 2
set lg_displacementweight {0.1 0.5}
rename legalise_components ::real_legalise_components
set tries 0
proc legalise_components {args} {
  incr ::tries
  error "ERROR: Planted cause $::tries."
}
set message [refused {source examples/place_flow.tcl}]
expect_equal "tries" $tries 2
expect_in $message "ERROR: Legalisation Failed at every displacement weight tried (0.1 0.5):"
expect_in $message "at 0.1: ERROR: Planted cause 1.; at 0.5: ERROR: Planted cause 2."
