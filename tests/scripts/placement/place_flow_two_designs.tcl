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

# How the flow reads the DEF sections it saves, case by case (the sections as Tcl strings in
# quotes): {section kinds follows} and the records with a location, then NETS sections and their
# connections with the nets' ends (";").
# A record without a location, or whose location is no pair of whole numbers, is left out; a pin
# record must name its net after the name; the last location of a record counts.
foreach {section kinds follows want} {
  "COMPONENTS 3 ;\n- a INVX1 \n  + PLACED ( 100 -200 ) N ;\n- b INVX1 ;\n- c NAND2X1 \n  + FIXED ( 5 6 ) FS ;\n"
    {PLACED FIXED} "" {{a 100 -200} {c 5 6}}
  "COMPONENTS 1 ;\n- a INVX1 \n  + PLACED ( 1 2 ) N ;\n- c NAND2X1 \n  + FIXED ( 5 6 ) FS ;\n"
    PLACED "" {{a 1 2}}
  "COMPONENTS 2 ;\n- a INVX1 + SOURCE DIST\n  + PLACED ( 1.5 2 ) N ;\n- b INVX1 + PLACED ( 1 2 ) + PLACED ( 3 4 ) N ;\n"
    PLACED "" {{b 3 4}}
  "PINS 2 ;\n- \\a\[0\] + NET \\a\[0\] + DIRECTION INPUT\n  + LAYER metal2 ( -150 -300 ) ( 150 0 )\n  + PLACED ( 11600 130000 ) N ;\n- q + DIRECTION OUTPUT + PLACED ( 7 8 ) S ;\n"
    PLACED " + NET " {{{\a[0]} 11600 130000}}
} {
  set got [placeflow::def_locations $section $kinds $follows]
  if {$got ne [lrange $want 0 end]} { error "locations of {$section}: {$got}, expected {$want}" }
}
foreach {section want} {
  "NETS 2 ;\n- n1\n  ( PIN \\a\[0\] )\n  ( u1 A ) ;\n- n2\n  ( u1 Y ) ( u2 B )\n  ( u3 A )\n ;\n"
    {; {PIN {\a[0]}} {u1 A} ; {u1 Y} {u2 B} {u3 A} ;}
  "NETS 1 ;\n\n- n1 ( u1 A ) ( u2 B );  \n- n2\n  ( u3 A )\n  ( u4 A ) ;\n"
    {; {u1 A} {u2 B} ; {u3 A} {u4 A} ;}
} {
  set got [placeflow::def_connections $section]
  if {$got ne [lrange $want 0 end]} { error "connections of {$section}: {$got}, expected {$want}" }
}
