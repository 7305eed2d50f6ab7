# The wire-aware refinement of a legal placement on wide and narrow cells at 99.9 % (60 flip-flops of
# 22 sites, 339 inverters of 2 sites, 10 rows whose orientations alternate, two cells fixed), from
# the legaliser's result: the placement stays legal for the program and for the independent
# checker, the fixed cells stay, the cell-pin wirelength falls, and the figure the command reports
# is the checker's own (pins at their shapes' centres, each net once, top-level pins left out),
# so a cell that changes rows is priced with its pins mirrored as the row mirrors them. The same
# placement comes out at one thread and at eight; a second run keeps what the first left, legal.
# It refuses a placement that is not legal yet and cells the rows do not hold.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set lef tests/data/osu/osu018_stdcells.lef
set global tests/data/osu/mixed_widths/mixed_widths.global.def
set fixed {mixed_widths/ff10 {70.4 30} mixed_widths/i3_2 {134.4 0}}

proc checked {def} {
  global lef
  set out [exec python3 tests/tools/check_legal_placement.py --lef $lef $def]
  if {![string match "*violations: 0*" $out]} { error "$def: $out" }
  # The fixed cells where they were fixed (DEF units of 1000 per micron).
  foreach {cell x y} {ff10 70400 30000 i3_2 134400 0} {
    if {![regexp "\n- $cell \[A-Z0-9\]+ *\n *\\+ FIXED \\( $x $y \\)" [read_text $def]]} {
      error "$def: $cell is not fixed at ($x $y)"
    }
  }
  regexp {hpwl: ([0-9.]+)} $out -> hpwl
  return $hpwl
}

# The refinement's report: {before after}, in um.
proc refined {} {
  set log [output_of detail_place_refine]
  if {![regexp {REPORT: Cell-Pin HPWL ([0-9.]+) -> ([0-9.]+)} $log -> before after]} { error "no figures in:\n$log" }
  return [list $before $after]
}

proc legalised {threads} {
  global global fixed
  clear_design_data
  set_maxthreads $threads
  load_def $global
  set_placementstate 9 {1 0 0 0 0}
  foreach {cell corner} $fixed { set_component_fixed_constraint -coordinate $corner $cell }
  legalise_components -order 0 -blockagesmethod 0
}

# The LEF with the multi-row-height twins of its cells (for the last case; any placed DEF serves to
# write it).
exec python3 tests/tools/mrhc_twins.py $lef tests/data/def/legal_names.def $tmp/twins.lef $tmp/unused.def
load_lef [list $lef $tmp/twins.lef]
# Before legalisation the placement is refused, and nothing moves.
clear_design_data
load_def $global
set_placementstate 9 {1 0 0 0 0}
save_def -nets $tmp/unlegal_before.def
expect_in [refused detail_place_refine] "Finalised"
save_def -nets $tmp/unlegal_after.def
expect_equal "components of a refused run" [expr {[def_components $tmp/unlegal_before.def] eq [def_components $tmp/unlegal_after.def]}] 1
expect_in [refused {detail_place_refine 1}] "wrong # args"

legalised 1
save_def -nets $tmp/legal.def
set legal [checked $tmp/legal.def]
lassign [refined] before after
if {![check_placement_is_legal]} { error "refined: not legal" }
save_def -nets $tmp/refined1.def
set hpwl [checked $tmp/refined1.def]
expect_equal "the wirelength the run started from" [format %.3f $before] [format %.3f $legal]
expect_equal "the wirelength it reports" [format %.3f $after] [format %.3f $hpwl]
if {$hpwl >= $legal} { error "refinement did not shorten the wire: $legal -> $hpwl" }
puts "refined: $legal -> $hpwl"

# A second run starts where the first ended and loses nothing.
lassign [refined] again after2
expect_equal "the second run's start" [format %.3f $again] [format %.3f $hpwl]
if {$after2 > $again} { error "second run lengthened the wire: $again -> $after2" }
if {![check_placement_is_legal]} { error "second run: not legal" }

# Eight threads: the legaliser and the refinement give the same placement.
legalised 8
detail_place_refine
save_def -nets $tmp/refined8.def
expect_equal "components at 8 threads as at 1" \
  [expr {[def_components $tmp/refined8.def] eq [def_components $tmp/refined1.def]}] 1

# Detailed placement goes on from the refined placement.
set_detail_place_density_bins_constraints -horizontal 4 -vertical 4 -target 1.0
detail_place -optmode 0
save_def -nets $tmp/detailed.def
checked $tmp/detailed.def

# A legal placement read back without -fillrows leaves the rows empty: refused by name.
clear_design_data
load_def $tmp/refined1.def
expect_in [refused detail_place_refine] "is not in the placement rows"
clear_design_data
expect_in [refused detail_place_refine] "No Design Information Loaded"

# Cells of two and three row heights among the adder's cells at 70 % (rows with room: gaps to
# move into), legalised from a random placement: the tall cells stay where the legaliser put
# them, the others move, legal still, and the report is the checker's figure again.
clear_design_data
mrhc_adder_placement $lef $tmp
legalise_components -order 0 -blockagesmethod 0
save_def -nets $tmp/mrhc_legal.def
set log [output_of detail_place_refine]
if {![regexp {Gap Moves: ([0-9]+)} $log -> gapmoves] || $gapmoves == 0} { error "no gap moves in rows with room:\n$log" }
regexp {REPORT: Cell-Pin HPWL ([0-9.]+) -> ([0-9.]+)} $log -> before after
if {![check_placement_is_legal]} { error "tall cells: not legal" }
save_def -nets $tmp/mrhc_refined.def
set out [exec python3 tests/tools/check_legal_placement.py --lef $lef --lef $tmp/twins.lef $tmp/mrhc_refined.def]
if {![string match "*violations: 0*" $out]} { error "tall cells: $out" }
regexp {hpwl: ([0-9.]+)} $out -> hpwl
expect_equal "the wirelength reported with tall cells" [format %.3f $after] [format %.3f $hpwl]
if {$after >= $before} { error "tall cells: the wire did not fall: $before -> $after" }
puts "tall cells: $before -> $after, $gapmoves gap moves"
# The tall cells (their library cells are the twins, <macro>_2H and <macro>_3H) where they were.
proc tall_cells {def} {
  regexp -all -inline {\n- \S+ \S+_[23]H\s+\+ \S+ \( -?[0-9]+ -?[0-9]+ \)} [def_components $def]
}
set tall [tall_cells $tmp/mrhc_legal.def]
if {[llength $tall] == 0} { error "no tall cells in the fixture" }
expect_equal "the tall cells after the refinement" [expr {[tall_cells $tmp/mrhc_refined.def] eq $tall}] 1

# Mirror images: an inverter between two fixed ones in a row of FS and in a row of N, no room to
# move and nothing of its width to trade with that would pay, its output pin (right of its
# centre in the library) wired to the input of the fixed inverter on its left. Mirrored about
# its vertical axis (S in the FS row, FN in the N one) each net is 0.8 um shorter; a second run
# mirrors nothing back.
# A library whose INVX1 gives SYMMETRY X alone (no mirror image about the vertical axis) keeps
# both cells as they stand.
clear_design_data
set fh [open $tmp/mirror.def w]
puts $fh {VERSION 5.7 ;
DIVIDERCHAR "/" ;
BUSBITCHARS "[]" ;
DESIGN mirror ;
UNITS DISTANCE MICRONS 100 ;
DIEAREA ( 0 0 ) ( 480 2000 ) ;
ROW ROW_0 core 0 0 FS DO 6 BY 1 STEP 80 0 ;
ROW ROW_1 core 0 1000 N DO 6 BY 1 STEP 80 0 ;
COMPONENTS 6 ;
- f0 INVX1 + FIXED ( 0 0 ) FS ;
- m0 INVX1 + PLACED ( 160 0 ) FS ;
- f1 INVX1 + FIXED ( 320 0 ) FS ;
- f2 INVX1 + FIXED ( 0 1000 ) N ;
- m1 INVX1 + PLACED ( 160 1000 ) N ;
- f3 INVX1 + FIXED ( 320 1000 ) N ;
END COMPONENTS
PINS 1 ;
- p + NET p + DIRECTION INPUT + USE SIGNAL + LAYER metal2 ( -20 0 ) ( 20 40 ) + PLACED ( 400 2000 ) S ;
END PINS
NETS 3 ;
- n0 ( m0 Y ) ( f0 A ) ;
- n1 ( m1 Y ) ( f2 A ) ;
- p ( PIN p ) ( f3 A ) ;
END NETS
END DESIGN}
close $fh
proc mirror_case {lef_files checker_lef mirrors} {
  global tmp
  clear_design_data -lef
  load_lef $lef_files
  load_def $tmp/mirror.def -fillrows
  set log [output_of detail_place_refine]
  if {!$mirrors} {
    expect_in $log "Flips: 0"
    save_def -nets $tmp/unmirrored.def
    foreach {cell x y orient} {m0 160 0 FS m1 160 1000 N} {
      if {![regexp "\n- $cell INVX1 *\n? *\\+ (PLACED|FIXED) \\( $x $y \\) $orient" [def_components $tmp/unmirrored.def]]} {
        error "$cell is not at ($x $y) $orient:\n[def_components $tmp/unmirrored.def]"
      }
    }
    return
  }
  expect_in $log "Flips: 2"
  regexp {REPORT: Cell-Pin HPWL ([0-9.]+) -> ([0-9.]+)} $log -> before after
  expect_near "the wire saved by the mirror images" [expr {$before - $after}] 1.6 1e-6
  if {![check_placement_is_legal]} { error "mirrored: not legal" }
  save_def -nets $tmp/mirrored.def
  set out [exec python3 tests/tools/check_legal_placement.py --lef $checker_lef $tmp/mirrored.def]
  if {![string match "*violations: 0*" $out]} { error "mirrored: $out" }
  regexp {hpwl: ([0-9.]+)} $out -> hpwl
  expect_equal "the wirelength reported after the mirror images" [format %.3f $after] [format %.3f $hpwl]
  foreach {cell x y orient} {m0 160 0 S m1 160 1000 FN f0 0 0 FS f2 0 1000 N} {
    if {![regexp "\n- $cell INVX1 *\n? *\\+ (PLACED|FIXED) \\( $x $y \\) $orient" [def_components $tmp/mirrored.def]]} {
      error "$cell is not at ($x $y) $orient:\n[def_components $tmp/mirrored.def]"
    }
  }
  expect_in [output_of detail_place_refine] "Flips: 0"
}
set fh [open $lef]
set text [read $fh]
close $fh
if {![regsub {(MACRO INVX1\n(?:(?!END INVX1).)*?SYMMETRY) X Y } $text {\1 X } text]} { error "no SYMMETRY in INVX1" }
set fh [open $tmp/no_mirror.lef w]
puts -nonewline $fh $text
close $fh
foreach {lef_files mirrors} [list $lef 1 $tmp/no_mirror.lef 0] {
  mirror_case $lef_files $lef $mirrors
}
