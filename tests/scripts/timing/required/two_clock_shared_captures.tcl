# Two clocks (clka 10 ns, clkb 8 ns); pins whose data several end points capture: n4 by clka's
# falling edge (cn), its rising edge (cr) and clkb (cp), n8 by clkb at a flip-flop (cq) and at an
# output (qc, 0.5 ns). A pin's required time is the tightest of the paths through it: each capture
# clock's edge keeps its own reference, and of two end points of one clock's edge the tighter
# reference stands (the looser one was kept: b2/A setup 1.6020, cq's instead of qc's). A pin
# whose receiver has several capture entries takes them one by one, not the receiver's worst
# required time against its plain arrival (pa/Q hold -39.6879, b1/A's clkb required time with
# clka's arrival). The expected slacks (ns) are OpenSTA 2.0.17's on the same netlist and
# constraints with propagated clocks: the worst slack through the pin (report_checks -through).
source tests/common/script_helpers.tcl
load_lib {{tests/data/osu/osu018_stdcells.lib}}
load_verilog tests/data/verilog/two_clock_captures_osu018.v
create_clock -period 10 -name clka [get_ports clka]
create_clock -period 8 -name clkb [get_ports clkb]
set_input_delay 1 -clock clka [get_ports d]
set_input_delay 2 -clock clkb [get_ports e]
set_output_delay 1 -clock clka -clock_fall [get_ports qa]
set_output_delay 1.5 -clock clkb [get_ports qb]
set_output_delay 0.5 -clock clkb [get_ports qc]
set top two_clock_captures
#        pin    its paths                                          setup    hold
set cases {
  {pa/Q  {clka's rise to clka's fall, its rise and clkb}        1.50259  0.31212}
  {b1/Y  {clka's rise to clka's fall, its rise and clkb}        1.50259  0.31212}
  {i1/A  {clka's rise to clka's fall, its rise and clkb}        1.50259  0.31212}
  {cn/D  {clka's rise to its fall}                              4.50038  5.22093}
  {cr/D  {clka's rise to its rise}                              9.50259  0.31212}
  {cp/D  {clka's rise to clkb}                                  1.50259  0.31212}
  {na/Q  {clka's fall to clkb at cq and at qc}                  0.21946  1.20702}
  {b2/A  {clka's fall to clkb at cq and at qc}                  0.21946  1.20702}
  {b2/Y  {clka's fall to clkb at cq and at qc}                  0.21946  1.20702}
  {cq/D  {clka's fall to clkb}                                  0.60203  1.20702}
  {cn/Q  {clka's fall to qa, required from its fall}            8.80817  1.18685}
  {o1/A  {clka's fall to qa, required from its fall}            8.80817  1.18685}
}
full_timing
expect_pin_slack_cases $top $cases
# Timed incrementally after an edit, every pin has a full timing's slacks.
set pins {}
foreach c $cases { lappend pins $top/[lindex $c 0] }
expect_edit_equals_full {set_output_delay 0.2 -clock clkb [get_ports qc]} $pins
expect_edit_equals_full {set_output_delay 1 -clock clka [get_ports qa]} $pins
# Buffers inserted on the paths, timed incrementally: the pins of each, which no run has timed,
# take the launch clocks of the data that reach them, and every pin has a full timing's slacks.
foreach from {pa/Q b1/Y na/Q} { expect_edit_equals_full "eco_insert_buffer BUFX2 -from $top/$from" $pins }
puts "two clocks, shared captures: ok"
