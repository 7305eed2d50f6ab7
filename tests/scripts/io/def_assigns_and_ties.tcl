# A DEF keeps every connection of the netlist it was written from: ports that an assign makes one
# net (with cells on it or not, an output assigned from another that a cell drives), and outputs
# and cell inputs tied to a constant. Read back alone, with its LEF and Liberty, it is the same
# design: its nets are the netlist's (read apart from the program, in the file written and in the
# one written again), the placement wirelength and the worst slack are those of the netlist with
# the same placement, no input floats, yosys proves the Verilog written from it equivalent to the
# original, and qflow's router reads every net of it.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set lef tests/data/osu/osu018_stdcells.lef
load_lef $lef
set_lefsitename core
set_toplevelpinlayers {metal1 metal2}
load_lib tests/data/osu/osu018_stdcells.lib
exec gunzip -c tests/data/epfl/i2c_osu018.v.gz > $tmp/i2c.v

# The wirelength lines and the worst slack of the loaded design, with every input and output
# timed against a clock on one input; and what the timing printed.
proc figures {clock} {
  set hpwl [output_of { report_placement_HPWL }]
  regexp {Top-Level IO HPWL = ([0-9.]+)} $hpwl -> io
  regexp {Total Half-Perimeter Wirelength \(THPWL\) = ([0-9.]+)} $hpwl -> total
  set timing [output_of {
    create_clock $clock -period 1 -name vclk
    set_input_delay 0 -clock vclk [all_inputs]
    set_output_delay 0 -clock vclk [all_outputs]
    report_timing
  }]
  if {![regexp {Slack:[^-0-9]*(-?[0-9.]+)} $timing -> slack]} { error "no slack in:\n$timing" }
  return [list $io $total $slack $timing]
}

foreach {design netlist clock} [list ties tests/data/def/ties.v c i2c $tmp/i2c.v pi000] {
  load_verilog $netlist
  initialise_floorplan -utilisation 70 -aspectratio 1
  io_place
  random_placement_def $lef $tmp/$design.floorplan.def $tmp/$design.random.def 7
  load_verilog $netlist
  load_def $tmp/$design.random.def
  lassign [figures $clock] io total slack
  save_def -nets $tmp/$design.def
  clear_design_data

  load_def $tmp/$design.def
  lassign [figures $clock] backio backtotal backslack timing
  expect_equal "$design: port net wirelength read back" $backio $io
  expect_equal "$design: wirelength read back" $backtotal $total
  expect_equal "$design: worst slack read back" $backslack $slack
  if {[string first "Floating Input" $timing] >= 0} { error "$design: a floating input read back:\n$timing" }
  save_def -nets $tmp/$design.back.def
  save_verilog $tmp/$design.back.v
  clear_design_data
  puts [exec python3 tests/tools/netlist_nets_check.py $netlist $tmp/$design.def $tmp/$design.back.def]
  puts "$design: wirelength $total um, worst slack $slack ns, read back the same"

  if {[on_path yosys] ne ""} {
    set lib tests/data/osu/osu018_stdcells.lib
    exec yosys -q -p "read_liberty $lib; read_verilog $netlist; hierarchy -top $design; flatten; rename $design gold;\
      read_liberty -overwrite $lib; read_verilog -overwrite $tmp/$design.back.v; rename $design gate;\
      miter -equiv -flatten -make_assert gold gate miter; sat -verify -prove-asserts miter" > $tmp/yosys.log 2>@1
    puts "$design: yosys proves the Verilog written after the DEF read equivalent"
  }
  if {[qrouter_reads $lef $tmp/$design.def]} { puts "$design: qrouter reads every net" }
}
