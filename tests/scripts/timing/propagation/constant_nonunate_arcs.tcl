# Non-unate arcs whose other inputs are held constant (the netlist's constant nets, and
# set_case_analysis on the port c): the constant leaves the arc one sense, so each output edge
# comes from one input edge only. The port a rises early and slowly and falls late and fast, so
# an arc still timed from both input edges was up to 29 ps pessimistic in setup (XOR with 0,
# XNOR with 1: the output's rise taken from a's late fall) and 191 ps in hold (XOR with 1, XNOR
# with 0). Every pin of the gates and every endpoint has OpenSTA's slack, setup and hold
# (tests/data/opensta/xor_constants_pin_slacks.txt); the FAX1 sum with B at 0 and C at 1 and
# the XOR on the free port c stay as they were. set_case_analysis on c, timed incrementally,
# gives the slacks of a full timing and OpenSTA's under the constant. Constants reaching the
# gates through a submodule's ports (xor_constants_hier.v) narrow the arcs alike.
source tests/common/script_helpers.tcl
load_lef tests/data/osu/osu018_stdcells.lef
load_lib {{tests/data/osu/osu018_stdcells.lib}}
load_verilog tests/data/osu/xor_constants/xor_constants.v
source tests/data/osu/xor_constants/xor_constants.constraints.tcl

# OpenSTA's slacks (ns): reference(<case, spaces as _>) = {{pin setup hold} ...}.
set case ""
foreach line [split [read_text tests/data/opensta/xor_constants_pin_slacks.txt] \n] {
  if {[regexp {^case (.*)$} $line -> case]} { set case [string map {" " _} $case]; continue }
  if {[llength $line] == 3} { lappend reference($case) $line }
}
expect_equal "reference pins read" \
  [list [llength $reference(none)] [llength $reference(c_1)] [llength $reference(hierarchy)]] {20 20 6}

# OpenSTA names a submodule's pins by instance (h/...), this program by module (halves/...). The
# input of a non-unate arc that no constant narrows (u4/A while c is free) takes its required
# times through the arc's one stored delay per output edge, the worse of its two input edges':
# its slack may be below OpenSTA's, never above.
proc expect_reference {what case {top xor_constants} {bounded {}}} {
  foreach entry $::reference($case) {
    lassign $entry pin setup hold
    set name [expr {[string match h/* $pin] ? [regsub {^h/} $pin halves/] : "$top/$pin"}]
    set got [list [get_pin_slack $name -longest -min] [get_pin_slack $name -shortest -min]]
    foreach side {setup hold} value $got want [list $setup $hold] {
      if {$pin in $bounded} {
        if {$value > $want + 2e-4} { error "$what: $pin $side slack $value above OpenSTA's $want" }
      } else {
        expect_near "$what: $pin $side slack" $value $want 2e-4
      }
    }
  }
}

full_timing
expect_reference "constant nets" none xor_constants u4/A

set pins {}
foreach entry $reference(none) { lappend pins xor_constants/[lindex $entry 0] }
output_of { set_case_analysis 1 [get_ports c] }
incremental_update
set incremental [pin_slacks_of $pins]
expect_reference "set_case_analysis 1 on c, incremental" c_1
full_timing
expect_equal "set_case_analysis 1 on c: incremental against a full timing" $incremental [pin_slacks_of $pins]
expect_reference "set_case_analysis 1 on c" c_1

# Removing the constant makes the propagated ones stale: the incremental update gives what a full
# timing gives (it had kept the constant's slacks).
set withconstant [pin_slacks_of $pins]
output_of { remove_case_analysis_constants }
incremental_update
set incremental [pin_slacks_of $pins]
if {$incremental == $withconstant} { error "constants removed: the incremental update kept the constant's slacks" }
full_timing
expect_equal "constants removed: incremental against a full timing" $incremental [pin_slacks_of $pins]

output_of {
  clear_design_data
  load_verilog tests/data/osu/xor_constants/xor_constants_hier.v
  create_clock clk -period 10 -name clk
  set_input_delay 0.1 -clock clk -rise [get_ports a]
  set_input_delay 0.6 -clock clk -fall [get_ports a]
  set_input_transition 1.2 -rise [get_ports a]
  set_input_transition 0.02 -fall [get_ports a]
}
full_timing
expect_reference "constants on a submodule's ports" hierarchy xor_constants_hier
