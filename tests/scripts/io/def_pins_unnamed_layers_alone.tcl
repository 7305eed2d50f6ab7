# The DEF of def_pins_unnamed_layers.tcl alone building the design, in a session whose pin layers
# were never named: the pins keep the layers the file draws them on when they are placed again
# (io_place), so the DEF written afterwards draws every pin on a layer of the LEF (metal1 West
# and East, metal2 South and North), not on the default layers M1 and M2 that this LEF lacks.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set lef tests/data/osu/osu035_stdcells.lef
exec gzip -dc tests/data/def/i2c_osu035_placed.def.gz > $tmp/placed.def
load_lef $lef
load_def $tmp/placed.def
io_place
save_def $tmp/replaced.def
puts [exec python3 tests/tools/def_pins_check.py $lef $tmp/replaced.def]
set layers {}
foreach {- layer orient} [regexp -all -inline {LAYER (\S+) [^;]*PLACED \( -?[0-9]+ -?[0-9]+ \) ([NSEW]) ;} [read_text $tmp/replaced.def]] {
  dict set layers $orient $layer
}
expect_equal "pin layers by side" [lsort -stride 2 -index 0 $layers] {E metal1 N metal2 S metal2 W metal1}
exit
