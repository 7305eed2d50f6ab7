# The logs a person reads: a warning that a command repeats is printed once, with its count at the
# end of the command; io_place sums its pins up a side a line.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)

# Four cells and an input port that reaches none: global placement warns of it once per spreading
# iteration.
set f [open $tmp/spare.v w]
puts $f {module top(a, b, c, y, z, spare);
input a, b, c, spare;
output y, z;
wire n1, n2;
NAND2X1 u1 (.A(a), .B(b), .Y(n1));
INVX1 u2 (.A(n1), .Y(n2));
NAND2X1 u3 (.A(n2), .B(c), .Y(y));
INVX1 u4 (.A(n2), .Y(z));
endmodule}
close $f
load_lef tests/data/osu/osu018_stdcells.lef
set_toplevelpinlayers {metal1 metal2}
load_verilog $tmp/spare.v
initialise_floorplan -utilisation 70 -aspectratio 1

# The pins: a line a side with its count, the span of its offsets and the spacing; the line a pin
# only on a terminal, or from list_placed_IOs.
set text [output_of { io_place }]
expect_in $text "INFO: Starting Top-Level Pin Placement for 6 Top-Level Pins."
foreach side {West/Left South/Bottom East/Right North/Top} {
  if {![regexp "INFO: Side $side: (\[0-9\]+) Top-Level Pins?(, Offsets? \[0-9.\]+( to \[0-9.\]+, Spacing \[0-9.\]+)?)?\\.\n" $text -> n]} {
    error "no summary of side $side in:\n$text"
  }
  incr pins $n
}
expect_equal "pins on the sides" $pins 6
expect_equal "lines a pin" [regexp -all {Successfully Placed} $text] 0
expect_equal "listed pins" [regexp -all -line {^PIN [0-9]+: } [output_of { list_placed_IOs }]] 6

set port "WARNING: No Connected Components stored for Module Port spare."
set line "\n[string map {. \\.} $port]\n"
set count "\n[string map {. \\.} $port] \\(repeated (\[0-9,\]+) times?\\)\n"
# One command, a line for the port in each of its rounds: the line once, the further ones counted
# at its end, after its last line.
set text [output_of { global_place -solver 4 -gradient 3 -iterations 5 }]
expect_equal "port warnings" [regexp -all $line "\n$text"] 1
if {![regexp "$count\$" "\n$text" -> n] || $n < 1} { error "no count at the end of:\n$text" }

# Two commands: each says it once and counts its own repeats.
set text [output_of {
  global_place -solver 4 -gradient 3 -iterations 3
  global_place -solver 4 -gradient 3 -iterations 2
}]
expect_equal "port warnings of two commands" [regexp -all $line "\n$text"] 2
expect_equal "counts of two commands" [regexp -all $count "\n$text"] 2
puts "repeated warnings counted"
