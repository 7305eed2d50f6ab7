# A SPEF net that names a receiver pin the netlist puts on another net (five_cells: n1, from u1/Y to
# u2/A, here also naming u4/B, which the input b drives): a WARNING says so, and the node is wire
# only, its pin load no load of n1: the timing is that of the file with the node renamed to one of
# the net's own. The pin load had been counted on n1 without a word.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set spef [read_text tests/data/osu/five_cells/five_cells.spef]
set extra "*I u4:B I\n*CAP\n"
set named [string map [list "*I u2:A I\n*CAP\n" "*I u2:A I\n$extra" "3 u2:A 1.0\n" "3 u2:A 1.0\n4 u4:B 3.0\n" \
                            "2 n1:1 u2:A 200\n" "2 n1:1 u2:A 200\n3 n1:1 u4:B 400\n"] $spef]
set wire [string map [list "*I u4:B I\n" "" "4 u4:B 3.0" "4 n1:9 3.0" "3 n1:1 u4:B 400" "3 n1:1 n1:9 400"] $named]
if {$named eq $spef || $wire eq $named} { error "the SPEF was not rewritten" }
foreach {name text} [list named $named wire $wire] {
  set f [open $tmp/$name.spef w]
  puts -nonewline $f $text
  close $f
}
load_lef tests/data/osu/osu018_stdcells.lef
load_lib tests/data/osu/osu018_stdcells.lib
proc arrivals {file} {
  set log [setup_timing_with_spef tests/data/osu/five_cells/five_cells.v $file]
  return [list $log [get_pin_AT five_cells/u1/Y -longest -rise] [get_pin_AT five_cells/u2/A -longest -rise] \
            [get_pin_AT five_cells/u3/A -longest -fall]]
}
lassign [arrivals $tmp/named.spef] log u1 u2 u3
expect_in $log "WARNING: SPEF Net of five_cells/u1/Y names five_cells/u4/B, which is not on its net"
lassign [arrivals $tmp/wire.spef] log v1 v2 v3
if {[string first "which is not on its net" $log] >= 0} { error "a warning for a file that matches:\n$log" }
expect_equal "arrivals with u4/B named on n1" [list $u1 $u2 $u3] [list $v1 $v2 $v3]
