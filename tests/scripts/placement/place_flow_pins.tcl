# The recommended flow deals the top-level pins round the core in a connectivity order of their
# nets, places the cells, moves the pins to the cells their nets reach, places the cells again and
# keeps the pins that give the shorter wire. On the EPFL adder (385 ports round 710 cells) every
# port is dealt in the order and all but three pins move (those land on the slots they had), and
# once more after detailed placement: each on a slot of its side's pin grid, a pitch from the next, clear of the corners. A pin placement that came out longer is not kept: the
# dealt pins come back and the placement is the first placement, to the bit.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set_tempoutputdirectory $tmp/
set lef tests/data/osu/osu018_stdcells.lef
set verilog examples/adder_osu018.v
set corewidth ""
set pin_layers {metal1 metal2}
set threads 2
set def_out $tmp/fromcells.def
source examples/place_flow.tcl
expect_equal "legal" $place_flow(legal) legal
expect_equal "pins kept" $place_flow(pins) fromcells
expect_equal "pins in order" $place_flow(pins_order) 385
expect_equal "rounds kept" $place_flow(pin_rounds) 1
expect_equal "pins moved" $place_flow(pins_moved) 382
if {$place_flow(hpwl,global) != $place_flow(hpwl,fromcells) || $place_flow(hpwl,fromcells) >= $place_flow(hpwl,dealt)} {
  error "global $place_flow(hpwl,global) um: from the cells $place_flow(hpwl,fromcells), dealt $place_flow(hpwl,dealt)"
}
if {[lsearch -exact $place_flow(steps) "pins from the cells"] < 0} { error "steps $place_flow(steps)" }
# After detailed placement the pins go once more to the cells as they stand, the cells kept: the
# wire with the pins comes out shorter (the slot checks below are of those pins).
if {$place_flow(pins_placed) == 0 || $place_flow(hpwl,placed) >= $place_flow(hpwl,detailed)} {
  error "pins to the placed cells: $place_flow(pins_placed) moved, $place_flow(hpwl,placed) um against\
    $place_flow(hpwl,detailed) after detailed placement"
}

# The pins of a DEF: {name x y} in microns.
proc def_pins {file} {
  set text [read_text $file]
  regexp {\nPINS .*?\nEND PINS} $text pins
  set found {}
  foreach {- name x y} [regexp -all -inline {\n- (\S+) \+ NET [^;]*?\+ PLACED \( (-?\d+) (-?\d+) \)} $pins] {
    lappend found [list $name [expr {$x / 1000.0}] [expr {$y / 1000.0}]]
  }
  return $found
}
# The die 183.2 x 180 um; West and East on metal1's grid (0.5 + k um), South and North on
# metal2's (0.4 + 0.8 k um); the slots two pitches (2 um) or more from the corners.
set pins [def_pins $def_out]
expect_equal "pins in the DEF" [llength $pins] 385
foreach pin $pins {
  lassign $pin name x y
  if {$x == 0 || $x == 183.2} {
    set side [expr {$x == 0 ? "W" : "E"}]; set at $y; set o 0.5; set p 1.0; set length 180.0
  } elseif {$y == 0 || $y == 180.0} {
    set side [expr {$y == 0 ? "N" : "S"}]; set at $x; set o 0.4; set p 0.8; set length 183.2
  } else {
    error "pin $name at ($x, $y) is on no side"
  }
  set k [expr {($at - $o) / $p}]
  if {abs($k - round($k)) > 1e-6 || $at < 2.0 || $at > $length - 2.0} { error "pin $name at $at on side $side" }
  lappend offsets($side) $at
  set pitch($side) $p
}
foreach side [array names offsets] {
  set sorted [lsort -real $offsets($side)]
  foreach a [lrange $sorted 0 end-1] b [lrange $sorted 1 end] {
    if {$b - $a < $pitch($side) - 1e-6} { error "side $side: pins at $a and $b" }
  }
}

# Without pins_from_cells the pins are dealt by io_place alone, and never moved.
set lef ""
set verilog ""
set pins_from_cells 0
set def_out $tmp/dealt.def
source examples/place_flow.tcl
if {[lsearch -exact $place_flow(steps) "pins from the cells"] >= 0} { error "steps $place_flow(steps)" }
expect_equal "no order without pins_from_cells" $place_flow(pins_order) 0
# A second placement planted longer than the first: the flow puts the dealt pins back and places
# the cells again, which gives the first placement (its DEF copied before the second placement).
set pins_from_cells 1
set step_defs 1
rename report_placement_HPWL ::real_report_placement_HPWL
proc report_placement_HPWL {} {
  real_report_placement_HPWL
  # The measure after the placement with the pins from the cells.
  if {[info level] > 1 && [string match *pins_try* [info level -1]]} {
    file copy -force $::tmp/planted.global.def $::tmp/first.def
    puts "INFO: Total Half-Perimeter Wirelength (THPWL) = 1000000000.000"
  }
}
set def_out $tmp/planted.def
source examples/place_flow.tcl
rename report_placement_HPWL {}
rename ::real_report_placement_HPWL report_placement_HPWL
set step_defs 0
expect_equal "pins kept" $place_flow(pins) dealt
expect_equal "measure planted" $place_flow(hpwl,fromcells) 1000000000.000
expect_equal "global HPWL" $place_flow(hpwl,global) $place_flow(hpwl,dealt)
expect_equal "legal" $place_flow(legal) legal
# The pins the cells were placed for are those of the legal placement's DEF: the final DEF has
# them moved to the placed cells.
if {[def_pins $tmp/planted.legal.def] ne [def_pins $tmp/first.def]} { error "the dealt pins did not come back" }
if {[def_components $tmp/planted.global.def] ne [def_components $tmp/first.def]} { error "the placement differs" }

# A first round that gained less than 7 % (planted: 0.95 of the first placement's figure)
# brings a second round; planted longer, it is undone, and the placement is the first round's,
# to the bit (its DEF saved where the first round's placement is measured).
set step_defs 1
rename report_placement_HPWL ::real_report_placement_HPWL
set calls 0
proc report_placement_HPWL {} {
  real_report_placement_HPWL
  if {[info level] < 2} { return }
  set caller [info level -1]
  if {[string match *pins_try* $caller]} {
    if {[incr ::calls] == 1} {
      save_def -nets $::tmp/round1.def
      puts "INFO: Total Half-Perimeter Wirelength (THPWL) = [expr {0.95 * $::place_flow(hpwl,dealt)}]"
    } else {
      puts "INFO: Total Half-Perimeter Wirelength (THPWL) = 1000000000.000"
    }
  }
}
set def_out $tmp/second.def
source examples/place_flow.tcl
rename report_placement_HPWL {}
rename ::real_report_placement_HPWL report_placement_HPWL
set step_defs 0
expect_equal "rounds tried" $calls 2
expect_equal "rounds kept" $place_flow(pin_rounds) 1
expect_equal "pins kept" $place_flow(pins) fromcells
expect_equal "legal" $place_flow(legal) legal
if {[def_pins $tmp/second.legal.def] ne [def_pins $tmp/round1.def]} { error "the first round's pins did not come back" }
if {[def_components $tmp/second.global.def] ne [def_components $tmp/round1.def]} { error "the placement differs" }

# Pins moved to the placed cells that come out longer (planted: the measure after the move) go
# back: the final DEF has the pins of the legal placement, the cells where they were.
set step_defs 1
rename report_placement_HPWL ::real_report_placement_HPWL
proc report_placement_HPWL {} {
  real_report_placement_HPWL
  if {[string match *pins_to_the_placed_cells* $::placeflow::lastlog] && [incr ::calls] == 1} {
    save_def -nets $::tmp/moved.def
    puts "INFO: Total Half-Perimeter Wirelength (THPWL) = 1000000000.000"
  }
}
set calls 0
set def_out $tmp/back.def
source examples/place_flow.tcl
rename report_placement_HPWL {}
rename ::real_report_placement_HPWL report_placement_HPWL
set step_defs 0
expect_equal "measures after the pins moved" $calls 2
expect_equal "pins moved to the placed cells kept" $place_flow(pins_placed) 0
expect_equal "wire with the pins back" $place_flow(hpwl,placed) $place_flow(hpwl,detailed)
expect_equal "legal" $place_flow(legal) legal
if {[def_pins $tmp/back.def] ne [def_pins $tmp/back.legal.def]} { error "the pins did not go back" }
if {[def_pins $tmp/moved.def] eq [def_pins $tmp/back.def]} { error "no pin moved" }
if {[def_components $tmp/back.def] ne [def_components $tmp/moved.def]} { error "the cells moved" }

# On graywolf's core (99.6 % full) the first placement stops after 10 iterations, far from its
# exit, and the pins come from that rough placement: the two placements are compared where the
# second one's overlap first came down to the first one's end, before the second spreads on to
# its exit.
set pins_gp_iterations 10
set corewidth 181.6
set coreheight 130
set def_out $tmp/rough.def
set logs $tmp/rough_logs
source examples/place_flow.tcl
expect_equal "pins kept" $place_flow(pins) fromcells
if {$place_flow(overlap) > $place_flow(overlap_bound) || $place_flow(hpwl,fromcells) >= $place_flow(hpwl,dealt) ||
    $place_flow(hpwl,global) <= $place_flow(hpwl,fromcells)} {
  error "overlap $place_flow(overlap): global $place_flow(hpwl,global) um, from the cells\
    $place_flow(hpwl,fromcells), dealt $place_flow(hpwl,dealt)"
}
set log [read_text $logs/place_04_pins_from_the_cells.log]
if {![regexp {place_flow: global placement HPWL at overlap ([0-9.]+) with the pins dealt [0-9.]+ um,\s+at overlap ([0-9.]+) with} $log -> o1 o2] ||
    $o1 <= $place_flow(overlap_bound) || $o2 > $o1} {
  error "no comparison at the first placement's overlap in the log"
}
set pins_gp_iterations 200

# The ports of one side at distinct slots, in the order of the positions they want: ports whose
# positions cross in port order (p1 wants 5.2, p2 5.0, p3 5.1: the nearest free slot in port
# order would give p1 5 and p2 6, beyond p3) take 4, 5, 6 in the order of their positions; a
# crowd beyond an end of the side is held to it; around a slot in use (3) the crowd at 3 takes
# the two free slots on either side; equal positions go by name; the slots a pitch of 0.8 apart
# from 0.4 as on the South and North sides.
set ten {0 1 2 3 4 5 6 7 8 9 10}
set south {}
for {set k 0} {$k < 12} {incr k} { lappend south [expr {0.4 + 0.8 * $k}] }
foreach {wanted slots want} [list \
    {{p1 5.2} {p2 5.0} {p3 5.1}} $ten {p2 4 p3 5 p1 6} \
    {{p 3.4} {q 7.6}} $ten {p 3 q 8} \
    {{c -4} {a 0} {b 0.2}} $ten {c 0 a 1 b 2} \
    {{p1 10} {p2 12} {p3 9.6}} $ten {p3 8 p1 9 p2 10} \
    {{p1 3} {p2 3} {p3 3} {p4 3}} {0 1 2 4 5 6} {p1 1 p2 2 p3 4 p4 5} \
    {{b 3} {a 3}} $ten {a 2 b 3} \
    {{x 4.1} {y 4.0} {z 9}} $south {y 3.6 x 4.4 z 9.2} \
    {{a 1} {b 2}} {7} {} \
    {} $ten {}] {
  if {[llength $wanted] > [llength $slots]} {
    expect_equal "more ports than slots" [catch {placeflow::ordered_slots $wanted $slots} msg] 1
    expect_in $msg "2 ports for 1 slots"
    continue
  }
  set got [lmap v [placeflow::ordered_slots $wanted $slots] {
    expr {[string is double -strict $v] ? [format %.1f $v] : $v}
  }]
  expect_equal "slots for {$wanted}" "<$got>" "<[lmap v $want {expr {[string is double -strict $v] ? [format %.1f $v] : $v}}]>"
}

# The nearest free slot of a side, slots 5 and 6 in use: the nearer of the free ones above and
# below (the upper of two as near), none beyond the side's range. The calls share the links the
# earlier ones shortened.
array set up {0,5 6 0,6 7}
array set dn {0,5 4 0,6 5}
foreach {k0 kmin kmax want} {5 0 10 4  6 0 10 7  3 0 10 3  5 5 6 {}  5 5 10 7  6 0 6 4  5 4 10 4  4 0 10 4} {
  expect_equal "free slot near $k0 in $kmin..$kmax" "<[placeflow::free_slot up dn 0 $k0 $kmin $kmax]>" "<$want>"
}
set dn(0,4) 3
set up(0,4) 5
foreach {k0 kmin kmax want} {6 0 10 7  5 0 10 7  4 0 10 3  5 4 6 {}} {
  expect_equal "free slot near $k0 in $kmin..$kmax, 4 to 6 used" "<[placeflow::free_slot up dn 0 $k0 $kmin $kmax]>" "<$want>"
}

# The spreading loop's lines as the flow finds them by their heads: the same lines, in the same
# order, as the pattern they stand for finds over the whole text.
set wire "INFO: Total Half-Perimeter Wirelength (THPWL) = "
set over "OPT-INFO: Spreading overlap metric = "
foreach {what text} [list \
    "both kinds in turn" "${over}0.912 (exit 0.100).\n${wire}1234.5\nINFO: other\n${over}0.8 (exit 0.1).\n${wire}99\n" \
    "a head inside a line" "x${wire}5\n  ${over}0.5 (exit 0.1)\n${wire}6" \
    "the wirelength runs to the line's end" "${wire}5 \n${wire}5.5um\n${wire}7.\n${wire}\n${wire}8\r\n${wire}9" \
    "the overlap up to its exit" "${over}1.2 (exit 0.1) and more\n${over}1.2 (exit )\n${over}.2 (exit 3)\n${over}a (exit 1)\n${over}1 (exit 2" \
    "heads only" "$over\n$wire" \
    "nothing" ""] {
  set pattern {^INFO: Total Half-Perimeter Wirelength \(THPWL\) = [0-9.]+$|^OPT-INFO: Spreading overlap metric = [0-9.]+ \(exit [0-9.]+\)}
  expect_equal "lines: $what" "<[placeflow::spreading_lines $text]>" "<[regexp -all -inline -line $pattern $text]>"
}
# The first line of the exit that matches, its figures; none when no line does.
set bounds {^overlap metric bound = ([0-9]+\.[0-9]+)\), overlap metric = ([0-9]+\.[0-9]+)}
set text "overlap metric bound = x), overlap metric = 1.0\nA (overlap metric bound = 0.100), overlap metric = 0.098. Exiting.\nB (overlap metric bound = 0.2), overlap metric = 0.3."
expect_equal "exit line found" [placeflow::first_in_lines $text "overlap metric bound = " $bounds -> b o] 1
expect_equal "exit figures" "$b $o" "0.100 0.098"
expect_equal "no exit line" [placeflow::first_in_lines "overlap metric bound = 1.0), overlap" "overlap metric bound = " $bounds -> b o] 0
