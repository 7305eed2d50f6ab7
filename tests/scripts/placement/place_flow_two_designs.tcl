# Two designs placed by the recommended flow in one session, the design cleared in between: the
# second run reads its own nets (the flow keeps the nets of the DEF it first saves for the later
# ones), and i2c placed after the adder comes out as i2c placed first, pins and cells to the bit.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set pin_layers {metal1 metal2}
set threads 2
i2c_flow_inputs tests/data/osu/osu018_stdcells.lef
set utilisation 70
source examples/place_flow.tcl
set first [read_text $def_out]
expect_equal "i2c first, pins kept" $place_flow(pins) fromcells

clear_design_data -verilog
set lef ""
set verilog examples/adder_osu018.v
set def_out $tmp/adder.def
source examples/place_flow.tcl
expect_equal "adder, legal" $place_flow(legal) legal
expect_equal "adder, pins moved" $place_flow(pins_moved) 382

clear_design_data -verilog
set verilog $tmp/i2c.v
set def_out $tmp/i2c_again.def
source examples/place_flow.tcl
# The files differ only by the line that dates them.
set again [read_text $def_out]
regsub {\n# Generated on:[^\n]*} $first {} first
regsub {\n# Generated on:[^\n]*} $again {} again
if {$first ne $again} { error "i2c placed after the adder differs from i2c placed first" }
