# TAU 2015 s27 with its SPEF in the setup analysis (spef_hold.tcl holds the hold one): its clock is a chain of eight CLKBUF_X2 on
# resistive nets, whose drivers see an effective capacitance well below the net's total
# (inst_19/Z: 1.6 of 2.8 fF). Timed at the whole capacitance, each stage is 0.4 to 0.9 ps slow
# and the clock reaches the flip-flops 3.4 ps late against OpenSTA (endpoints up to 3.8 ps apart);
# with the effective capacitance, and the receivers timed on the driver's waveform into its pi
# (a ramp at the effective capacitance's slew left them up to 1.2 ps apart), every figure below is
# within 1 ps.
#
# Reference: OpenSTA 2.0.17 (sta): read_liberty of the Late library with every output pin's
# capacitance set to 0 (the library is c17_Late.lib under another name), read_sdc of the
# constraints below, set_propagated_clock [all_clocks], read_spef s27.spef; slacks of
# report_checks -path_delay max in ns, and the clock arrival at inst_16/CK of its worst path
# (-format full_clock_expanded). Much of what remains is the peer's wire model: by default it
# takes the Elmore delay of each wire, larger than the network's own response.
source tests/common/script_helpers.tcl
load_lib {{tests/data/tau2015/c17_Late.lib}}
source tests/data/tau2015/s27_spef_constraints.tcl
set_load 4 -min -pin_load [get_ports G17]
load_spef -longest tests/data/tau2015/s27.spef
set_timing_RC_mode detailedRC

# analysis, clock arrival at inst_16/CK (ns), endpoint slacks (ns)
set reference {
  -longest  0.296118 {G17 -0.440196 inst_15/D -0.347411 inst_14/D -0.182499 inst_16/D -0.178173}
}
set failures {}
foreach {side clock slacks} $reference {
  report_timing -corner 0 $side -backannotate
  set got [get_pin_AT s27/inst_16/CK $side -rise]
  puts "$side clock at inst_16/CK: $got ns, OpenSTA $clock ns"
  if {abs($got - $clock) > 0.001} { lappend failures "$side clock at inst_16/CK $got ns, OpenSTA $clock ns" }
  foreach {pin ref} $slacks {
    set got [get_pin_slack s27/$pin $side -min]
    puts "$side slack of $pin: $got ns, OpenSTA $ref ns"
    if {abs($got - $ref) > 0.001} { lappend failures "$side slack of $pin $got ns, OpenSTA $ref ns" }
  }
}
if {[llength $failures]} { error "more than 1 ps from OpenSTA: [join $failures {; }]" }
