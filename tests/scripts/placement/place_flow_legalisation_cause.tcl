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

# The legaliser itself on the adder with rows that hold less than its cells (a 160 x 160 um core
# for 23,520 um2 of cells, the lower 40 um of it blocked before legalisation: global placement
# refuses a core smaller than the cells by itself): at each weight the flow's error keeps the
# legaliser's own lines, the cells it found no room for (the first three, then a count of the
# rest) and the line it ended with.
rename legalise_components {}
proc legalise_components {args} {
  if {![info exists ::blocked]} {
    create_placement_blockage -bbox {0 0 160 40} -name bottom
    set ::blocked 1
  }
  uplevel 1 [list ::real_legalise_components {*}$args]
}
clear_design_data
set lef ""
set verilog examples/adder_osu018.v
set corewidth 160
set coreheight 160
set pins_from_cells 0
set def_out $tmp/adder.def
set lg_displacementweight {0.75 1.0}
set message [refused {source examples/place_flow.tcl}]
expect_in $message "ERROR: Legalisation Failed at every displacement weight tried (0.75 1.0): at 0.75: ERROR: Component adder/"
expect_in $message "; at 1.0: ERROR: Component adder/"
if {[llength [regexp -all -inline {ERROR: Component adder/\S+ cannot be placed in the core!} $message]] != 6 ||
    [llength [regexp -all -inline {\(and [0-9]+ more ERROR lines\) ERROR: Components Legalisation Failed} $message]] != 2} {
  error "the legaliser's lines are not in the message: $message"
}
if {[file exists $def_out]} { error "an unlegalised placement was written" }
