# legalise_components -order 0 tries the three single-row-height orders (one after the other on
# one thread, side by side on more) and keeps the cheapest; of orders that cost the same the
# first tried (Increasing) is kept, so the placement and the log never depend on the thread
# count. An already legal placement (the EPFL adder as graywolf placed it) costs the same in all
# three orders, and so does that placement with its cells pushed off their sites (a tie at a
# cost above zero).
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
load_lef tests/data/osu/osu018_stdcells.lef

# The best-order line and the legal DEF of a legalisation of `def` on `threads` threads.
proc legalised {def threads} {
  set tmp $::env(TALVO_TEST_TMP)
  clear_design_data
  set_maxthreads $threads
  load_def $def
  set out [output_of {legalise_components -order 0 -blockagesmethod 0}]
  if {![regexp {Single Row Height Cells Selection Best Order: ([^\n]+)} $out -> best]} { error "no best order:\n$out" }
  set costs [regexp -all -inline {Total \S+ Cost[^\n]*} $out]
  save_def $tmp/legal.def
  return [list $best [def_components $tmp/legal.def] $costs]
}

# The legal adder with every cell pushed right by a third of a site, every other one up by a fifth
# of a row too.
set text [read_text tests/data/def/adder_qflow.def]
set k 0
set shifted ""
set at 0
foreach {whole x y} [regexp -all -inline -indices {PLACED \( (-?\d+) (-?\d+) \)} $text] {
  append shifted [string range $text $at [expr {[lindex $whole 0] - 1}]]
  set nx [expr {[string range $text {*}$x] + 53}]
  set ny [expr {[string range $text {*}$y] + ([incr k] % 2 ? 0 : 400)}]
  append shifted "PLACED ( $nx $ny )"
  set at [expr {[lindex $whole 1] + 1}]
}
append shifted [string range $text $at end]
set f [open $tmp/shifted.def w]
puts -nonewline $f $shifted
close $f

foreach {name def} [list legal tests/data/def/adder_qflow.def shifted $tmp/shifted.def] {
  lassign [legalised $def 1] best1 place1
  lassign [legalised $def 8] best8 place8
  if {$best1 ne $best8} { error "$name: best order $best1 on one thread, $best8 on eight" }
  if {$place1 ne $place8} { error "$name: the placement differs between one and eight threads" }
  puts "$name: $best1 on 1 and 8 threads"
}
# The tie goes to the first order.
lassign [legalised tests/data/def/adder_qflow.def 8] best
if {$best ne "Increasing"} { error "a tie of the three orders kept $best" }
