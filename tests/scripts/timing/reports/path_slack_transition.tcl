# A slack report lists the path its slack belongs to: the endpoint's last point shows the arrival
# of the transition whose slack the verdict prints. At s27's flip-flops the hold slack of one
# transition is the worse while the other arrives earlier; the path of the earlier one would
# pair one transition's path with the other's verdict.
source tests/common/script_helpers.tcl
# Corner 0 holds the hold checks, corner 1 the setup checks.
load_lib {{tests/data/tau2015/c17_Early.lib} {tests/data/tau2015/c17_Late.lib}}
load_verilog tests/data/tau2015/s27.v
create_clock clk_net -period 1000 -name clk
set_input_delay 0 [all_inputs]
set_output_delay 0 [all_outputs]

foreach {side corner} {longest 1 shortest 0} {
  foreach to {{} s27/inst_14/D s27/inst_15/D s27/inst_16/D s27/G17} {
    set switches [list -corner $corner -$side -backannotate]
    if {$to ne ""} { lappend switches -to $to }
    set text [output_of [list report_timing {*}$switches]]
    set points [regexp -all -inline -line {^\d+: .*\(Delay = (\S+) ([rf])\).*$} $text]
    if {![llength $points] || ![regexp {Data arrival time: (\S+)} $text -> arrival]} {
      error "report_timing $switches: no path and verdict in:\n$text"
    }
    lassign [lrange $points end-2 end] line shown edge
    if {$shown != $arrival} {
      error "report_timing $switches: the path ends at $shown ($edge), the verdict's arrival is $arrival"
    }
  }
}
