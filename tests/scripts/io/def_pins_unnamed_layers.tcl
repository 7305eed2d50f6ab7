# A placed DEF read onto its netlist in a session whose pin layers were never named, on a LEF that
# gives its layers no heights and has no layers of the default names M1 and M2 (the OSU 0.35 um
# cells): the pins take the layers the file draws them on (metal1 West and East, metal2 South
# and North), so the DEF written again draws every pin as the file did (layer, shape, place).
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
exec gzip -dc tests/data/epfl/i2c_osu018.v.gz > $tmp/i2c.v
exec gzip -dc tests/data/def/i2c_osu035_placed.def.gz > $tmp/placed.def
set again [expect_def_pins_round_trip tests/data/osu/osu035_stdcells.lef $tmp/placed.def $tmp/i2c.v]
# With the netlist's nets the PINS sections are the same text.
proc pins_of {file} {
  set t [read_text $file]
  return [string range $t [string first "\nPINS " $t] [string first "END PINS" $t]]
}
expect_equal "pins written back" [pins_of $again] [pins_of $tmp/placed.def]
exit
