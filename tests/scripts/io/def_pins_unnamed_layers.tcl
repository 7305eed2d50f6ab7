# A placed DEF read onto its netlist in a fresh session whose pin layers were never named, on a LEF
# that gives its layers no heights (the OSU 0.35 um cells): the pins take the LEF's two lowest
# routing layers by their order, so the DEF written again draws every pin as the file did (layer,
# shape, place), on a layer of the LEF; the default layers (M1, M2) are not in that LEF.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set lef tests/data/osu/osu035_stdcells.lef
exec gzip -dc tests/data/epfl/i2c_osu018.v.gz > $tmp/i2c.v
exec gzip -dc tests/data/def/i2c_osu035_placed.def.gz > $tmp/placed.def
load_lef $lef
load_verilog $tmp/i2c.v
load_def $tmp/placed.def
save_def -nets $tmp/again.def
proc pins_of {file} {
  set t [read_text $file]
  return [string range $t [string first "\nPINS " $t] [string first "END PINS" $t]]
}
expect_equal "pins written back" [pins_of $tmp/again.def] [pins_of $tmp/placed.def]
puts [exec python3 tests/tools/def_pins_check.py --same $lef $tmp/placed.def $tmp/again.def]
exit
