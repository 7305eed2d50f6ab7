# A netlist whose buses were split into a port a bit, with instances that carry brackets or a
# flattened hierarchy's dot (ports and instances named by escaped identifiers, "\a[0] ", "\u[2] ",
# "\top.u3 "), with a SPEF that writes those names as SPEF escapes them ("a\[0\]", "u\[2\]:Y",
# "top\.u3:A") or bare ("a[0]", "top.u3:A"): each form annotates the same nets as the netlist's own
# text, and the arrivals are those of that file. Both forms were refused ("SPEF Driver Gatepin
# a\[0\] NOT Found!").
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set verilog [string map [list "(a, b, c," "(\\a\[0\] , b, c," "input a," "input \\a\[0\] ," ".A(a)" ".A(\\a\[0\] )" \
                              "INVX1 u2 " "INVX1 \\u\[2\]  " "INVX1 u3 " "INVX1 \\top.u3  "] [read_text tests/data/osu/five_cells/five_cells.v]]
set f [open $tmp/five_cells_escaped.v w]
puts -nonewline $f $verilog
close $f
set port "*D_NET a0 3.0\n*CONN\n*P a0 I\n*I u1:A I\n*CAP\n1 a0 1.0\n2 u1:A 2.0\n*RES\n1 a0 u1:A 500\n*END\n\n"
set spef [string map [list "*D_NET n1 9.0" "${port}*D_NET n1 9.0"] [read_text tests/data/osu/five_cells/five_cells.spef]]
# The netlist's own text, SPEF's escapes, and the names bare.
set forms [dict create own {{\a[0]} {\u[2]} {\top.u3}} escaped {{a\[0\]} {u\[2\]} {top\.u3}} \
             bare {a[0] u[2] top.u3}]
dict for {form names} $forms {
  lassign $names a u2 u3
  set f [open $tmp/$form.spef w]
  puts -nonewline $f [string map [list a0 $a "u2:" "$u2:" "u3:" "$u3:"] $spef]
  close $f
}
load_lef tests/data/osu/osu018_stdcells.lef
load_lib tests/data/osu/osu018_stdcells.lib
proc arrivals {file} {
  setup_timing_with_spef $::tmp/five_cells_escaped.v $file
  set out {}
  foreach pin {u1/A u1/Y {\u[2]/Y} {\top.u3/A} {\top.u3/Y} u4/A} { lappend out [get_pin_AT "five_cells/$pin" -longest -rise] }
  return $out
}
set own [arrivals $tmp/own.spef]
# The file's wires reach the timing: the port's 500 ohm and 3 fF delay u1/A.
if {[lindex $own 0] <= 0} { error "no wire delay at u1/A: $own" }
foreach form {escaped bare} {
  expect_equal "arrivals with the names written as $form" [arrivals $tmp/$form.spef] $own
}
