# Input and output delays without a clock constrain the paths between the ports against one
# capture at time 0. Whatever the switches of the report, every slack it prints is its required
# time minus its arrival, and the total negative slack is that of a full back-annotated run; a
# pin without a required time is refused with the step that is missing, never given the largest
# double as its slack.
source tests/common/script_helpers.tcl
load_lef tests/data/osu/osu018_stdcells.lef
load_lib {{tests/data/osu/osu018_stdcells.lib}}
load_verilog examples/adder_osu018.v


# The output delay 0 of the usual script, and one that moves the hold required times off 0.
foreach outputdelay {0 1.5} {
  set_input_delay 0 [all_inputs]
  set_output_delay $outputdelay [all_outputs]
  foreach side {longest shortest} {
    # The reference: a full run that propagates the required times back from the endpoints.
    report_timing -corner 0 -$side -backannotate
    set reference [get_TNS -$side]
    if {$side eq "longest" && $reference >= 0} { error "output delay $outputdelay: the adder meets setup ($reference)" }
    set cases [list [list -corner 0 -$side] [list -corner 0 -$side -backannotate] \
                   [list -corner 0 -$side -to {adder/\f[127]}] \
                   [list -corner 0 -delay_type [expr {$side eq "longest" ? "max" : "min"}]]]
    # Alone, the command is the back-annotated setup report.
    if {$side eq "longest"} { lappend cases {} }
    foreach switches $cases {
      set text [output_of [list report_timing {*}$switches]]
      if {[string first 17976931348623157 $text] >= 0} { error "report_timing $switches printed the largest double" }
      lassign [report_verdict $text] required arrival slack
      if {abs($slack) > 1e6} { error "report_timing $switches: slack $slack" }
      set expected [expr {$side eq "longest" ? $required - $arrival : $arrival - $required}]
      expect_near "report_timing $switches: slack against required and arrival" $slack $expected 2e-6
      expect_equal "report_timing $switches: TNS" [get_TNS -$side] $reference
    }
  }
}

# The endpoint's slack without back-annotation is the figure of the full run.
report_timing -corner 0 -longest -backannotate
set full [get_pin_slack {adder/\f[127]} -longest -min]
report_timing -corner 0 -longest
expect_equal "endpoint slack" [get_pin_slack {adder/\f[127]} -longest -min] $full

# An internal pin has required times only once they are propagated back; the report says so.
foreach {switches words} {
  {-corner 0 -longest} {no Required Time}
  {-corner 0 -shortest} {no Required Time}
} {
  set why [refused [list report_timing {*}$switches -to adder/_0581_/Y]]
  if {[string first $words $why] < 0 || [string first -backannotate $why] < 0} {
    error "report_timing $switches -to an internal pin: \"$why\""
  }
}
report_timing -corner 0 -longest -backannotate -to adder/_0581_/Y

# A flip-flop input that the library gives no setup check (the Early corner of s27's cells has
# hold checks only) has no required time either.
clear_design_data
clear_lib_data
load_lib {{tests/data/tau2015/c17_Early.lib}}
load_verilog tests/data/tau2015/s27.v
create_clock clk_net -period 1000 -name clk
set_input_delay 0 -clock clk [get_ports {G0 G1 G2 G3}]
set why [refused {report_timing -corner 0 -longest -backannotate -to s27/inst_14/D}]
expect_in $why "is not Constrained"
