# Parasitics loaded, or the RC mode changed, after a first timing: the next update, full or
# incremental, gives every endpoint, setup and hold, what a fresh process that loads everything
# first and times once gives. On the netlist whose clock gates take data (an enable, a select)
# the clock walk had timed the gates from the data the first timing left on their other inputs
# (r3/D's setup slack -1.004 ns where a fresh run has 8.991 ns, r1/D's hold 10.888 ns instead of
# 0.854 ns); an incremental update kept the data's arrivals of the old wires (s27 and the gated
# netlist alike).
source tests/common/script_helpers.tcl
set gates {source tests/data/verilog/clock_gates_with_data_osu018.tcl}
set gatesspef tests/data/verilog/clock_gates_with_data_osu018.spef
set s27 {
  load_lib {{tests/data/tau2015/c17_Late.lib}}
  source tests/data/tau2015/s27_spef_constraints.tcl
}
set s27spef tests/data/tau2015/s27.spef
# {label, design, set before the first timing, set after it}
set cases [list \
  [list "gated clocks, SPEF loaded" $gates {} \
     "load_spef -longest $gatesspef; load_spef -shortest $gatesspef; set_timing_RC_mode detailedRC"] \
  [list "gated clocks, RC mode set to detailedRC" $gates \
     "load_spef -longest $gatesspef; load_spef -shortest $gatesspef" "set_timing_RC_mode detailedRC"] \
  [list "gated clocks, RC mode set back to lumpedRC" $gates \
     "load_spef -longest $gatesspef; load_spef -shortest $gatesspef; set_timing_RC_mode detailedRC" \
     "set_timing_RC_mode lumpedRC"] \
  [list "s27, SPEF loaded" $s27 {} \
     "load_spef -longest $s27spef; load_spef -shortest $s27spef; set_timing_RC_mode detailedRC"] \
]
foreach c $cases {
  lassign $c label design before after
  set fresh [fresh_endpoint_slacks "$design\n$before\n$after\nfull_timing"]
  foreach update {full_timing incremental_update} {
    expect_same_endpoint_slacks "$label, $update" \
      [fresh_endpoint_slacks "$design\n$before\nfull_timing\n$after\n$update"] $fresh
  }
}
puts "parasitics after a first timing: ok"
