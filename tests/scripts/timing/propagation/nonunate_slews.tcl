# Non-unate arcs (XOR2X1, XNOR2X1, the sum of FAX1) whose input rises slowly and falls fast: each
# input edge is timed at its own slew, so that every setup and hold endpoint agrees with OpenSTA
# (its figures stored in tests/data/opensta/xor_slews_report_checks.txt, with the load of the port
# y at 0 and at 0.05 pF). Looked up at the slow edge's slew, setup came out up to 230 ps
# pessimistic and hold up to 60 ps optimistic. The incremental update after a load change goes
# through the same arcs and gives the figures of a full run.
source tests/common/script_helpers.tcl
load_lef tests/data/osu/osu018_stdcells.lef
load_lib {{tests/data/osu/osu018_stdcells.lib}}
load_verilog tests/data/osu/xor_slews/xor_slews.v
source tests/data/osu/xor_slews/xor_slews.constraints.tcl

# OpenSTA's endpoint slacks (ns): reference(<load>,<-longest|-shortest>,<endpoint>).
set section ""
foreach line [split [read_text tests/data/opensta/xor_slews_report_checks.txt] \n] {
  if {[regexp {^load (\S+)$} $line -> load]} continue
  if {[string match max_delay/setup* $line]} { set section -longest }
  if {[string match min_delay/hold* $line]} { set section -shortest }
  if {[regexp {^(\S+/D) \(DFFPOSX1\)\s+\S+\s+\S+\s+(\S+) \(} $line -> pin slack]} {
    set reference($load,$section,$pin) $slack
  }
}
set endpoints {f0/D f1/D f2/D f3/D}
expect_equal "reference slacks read" [array size reference] [expr {2 * 2 * [llength $endpoints]}]

proc slacks {analysis} {
  set out {}
  foreach pin $::endpoints { lappend out [get_pin_slack xor_slews/$pin $analysis -min] }
  return $out
}
proc expect_reference {what load analysis} {
  foreach pin $::endpoints slack [slacks $analysis] {
    set want $::reference($load,$analysis,$pin)
    if {abs($slack - $want) > 2e-4} { error "$what: $analysis slack of $pin $slack, OpenSTA $want" }
  }
}

foreach analysis {-longest -shortest} {
  report_timing -corner 0 $analysis -backannotate
  expect_reference "full run" 0 $analysis
}

set_load 0.05 -pin_load [get_ports y]
foreach analysis {-longest -shortest} {
  set before [slacks $analysis]
  compute_delay -corner 0 $analysis -incremental
  compute_slack -corner 0 $analysis -backannotate -incremental
  set incremental [slacks $analysis]
  if {$incremental == $before} { error "$analysis: the load change moved no slack ($before)" }
  expect_reference "incremental run" 0.05 $analysis
  report_timing -corner 0 $analysis -backannotate
  expect_equal "$analysis: incremental slacks against a full run" $incremental [slacks $analysis]
}
