# A design keeps its connections and its pins through every file: Verilog -> DEF -> Verilog and
# DEF -> DEF, flat and hierarchical, with feedthrough assigns, constants and the supply nets most
# DEF writers list. For each netlist of the table:
#   flow.def    the flow's own DEF (the netlist placed, pins by io_place);
#   back.def    flow.def read alone and written again;
#   supply.def  flow.def with the cells' supply pins on a USE POWER and a USE GROUND net, read
#               alone and written again.
# Checked apart from the program: every file holds the netlist's nets, each pin once on its net
# (tests/tools/netlist_nets_check.py; a hierarchical netlist's nets are those of flow.def, which
# yosys proves right through the Verilog written from it), every pin is on a LEF routing layer
# with a real rectangle inside the die and is written back as the flow drew it
# (tests/tools/def_pins_check.py), and yosys proves each Verilog written after a DEF read
# equivalent to the netlist. A DEF from another tool (qflow) is written back with its pins as
# that tool drew them.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set lef tests/data/osu/osu018_stdcells.lef
set lib tests/data/osu/osu018_stdcells.lib
load_lef $lef
set_lefsitename core
set_toplevelpinlayers {metal1 metal2}
load_lib $lib
exec gunzip -c tests/data/epfl/i2c_osu018.v.gz > $tmp/i2c.v
exec gunzip -c tests/data/epfl/adder_i2c_osu018.v.gz > $tmp/adder_i2c.v

# flow.def with every component's vdd and gnd pins listed on two supply nets.
proc with_supply_nets {from to} {
  set text [read_text $from]
  set vdd "- VDD"
  set gnd "- VSS"
  foreach {-> name} [regexp -all -inline -line {^- (\S+) \S+ $} [def_components $from]] {
    append vdd " ( $name vdd )"
    append gnd " ( $name gnd )"
  }
  regexp {\nNETS (\d+) ;} $text -> nets
  regsub {\nNETS \d+ ;} $text "\nNETS [expr {$nets + 2}] ;" text
  regsub {\nEND NETS} $text "\n$vdd + USE POWER ;\n$gnd + USE GROUND ;\nEND NETS" text
  set f [open $to w]
  puts -nonewline $f $text
  close $f
}

proc equivalent {netlist top verilog} {
  global lib tmp
  if {[on_path yosys] eq ""} { return "yosys not installed: equivalence not checked" }
  exec yosys -q -p "read_liberty $lib; read_verilog $netlist; hierarchy -top $top; flatten; rename $top gold;\
    read_liberty -overwrite $lib; read_verilog -overwrite $verilog; rename $top gate;\
    miter -equiv -flatten -make_assert gold gate miter; sat -verify -prove-asserts miter" > $tmp/yosys.log 2>@1
  return "yosys proves [file tail $verilog] equivalent"
}

# netlist, top module, flat (the net checker reads one flat module)
foreach {netlist top flat} [list \
    tests/data/def/ties.v ties 1 \
    $tmp/i2c.v i2c 1 \
    tests/data/def/saved_hier.v top 0 \
    $tmp/adder_i2c.v adder_i2c 0] {
  set base $tmp/$top
  load_verilog $netlist
  initialise_floorplan -utilisation 70 -aspectratio 1
  io_place
  random_placement_def $lef $base.floorplan.def $base.random.def 3
  load_verilog $netlist
  load_def $base.random.def
  save_def -nets $base.flow.def
  clear_design_data

  load_def $base.flow.def
  save_def -nets $base.back.def
  save_verilog $base.back.v
  clear_design_data

  with_supply_nets $base.flow.def $base.supply.in.def
  set loaded [output_of { load_def $base.supply.in.def }]
  expect_in $loaded "Supply Pins (LEF USE POWER or GROUND) listed in DEF NETS are not Logic"
  if {[string first "WARNING: No Recognised Output Pin" $loaded] >= 0} { error "$top: supply nets warned about:\n$loaded" }
  save_def -nets $base.supply.def
  save_verilog $base.supply.v
  clear_design_data
  foreach v [list $base.back.v $base.supply.v] {
    if {[regexp {\.(vdd|gnd)\(} [read_text $v]]} { error "$top: [file tail $v] connects a supply pin" }
  }

  set reference [expr {$flat ? $netlist : "$base.flow.def"}]
  puts [exec python3 tests/tools/netlist_nets_check.py $reference $base.flow.def $base.back.def $base.supply.def]
  puts [exec python3 tests/tools/def_pins_check.py --same $lef $base.flow.def $base.back.def $base.supply.def]
  if {$flat} {
    puts [equivalent $netlist $top $base.back.v]
    puts [equivalent $netlist $top $base.supply.v]
  }
}

# Another tool's DEF: its pins (metal2, one database unit square, off the die's edge) come back
# as it drew them.
load_def tests/data/def/adder_qflow.def
save_def -nets $tmp/qflow.back.def
clear_design_data
load_def $tmp/qflow.back.def
save_def -nets $tmp/qflow.again.def
clear_design_data
puts [exec python3 tests/tools/def_pins_check.py --same --as-drawn $lef tests/data/def/adder_qflow.def \
  $tmp/qflow.back.def $tmp/qflow.again.def]
puts [exec python3 tests/tools/netlist_nets_check.py $tmp/qflow.back.def $tmp/qflow.again.def]
