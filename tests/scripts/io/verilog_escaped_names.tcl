# An escaped identifier is one name whatever it holds: ports, wires and instances whose names
# hold / . ( , ; = { } [ ] connect like any other name through both readers, and save_verilog
# writes every name that is no plain identifier escaped, also the names a DEF gives (component
# sub/u1, pin p/q). Each written file is checked apart from the program: its nets are those it
# was read from (tests/tools/netlist_nets_check.py), yosys proves it equivalent and finds no
# undriven or multiply driven net, and iverilog compiles it against the cells' models.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set lef tests/data/osu/osu018_stdcells.lef
set lib tests/data/osu/osu018_stdcells.lib
set cells /usr/share/qflow/tech/osu018/osu018_stdcells.v
load_lef $lef
set_lefsitename core
set_toplevelpinlayers {metal1 metal2}

# What yosys and iverilog say of `written`; with `gold`, yosys also proves `top` of both equal.
proc outside_checks {what written top {gold ""}} {
  global tmp lib cells
  if {[on_path yosys] ne ""} {
    exec yosys -q -p "read_liberty $lib; read_verilog $written; hierarchy -top $top; check -assert" > $tmp/yosys.log 2>@1
    puts "$what: yosys reads the written netlist, every net driven once"
    if {$gold ne ""} {
      exec yosys -q -p "read_liberty $lib; read_verilog $gold; hierarchy -top $top; flatten; rename $top gold;\
        read_liberty -overwrite $lib; read_verilog -overwrite $written; rename $top gate;\
        miter -equiv -flatten -make_assert gold gate miter; sat -verify -prove-asserts miter" > $tmp/yosys.log 2>@1
      puts "$what: yosys proves it equivalent"
    }
  }
  if {[on_path iverilog] ne "" && [file exists $cells]} {
    exec -ignorestderr iverilog -o $tmp/sim.vvp -s $top $cells $written
    puts "$what: iverilog compiles the written netlist"
  }
}

set flat tests/data/verilog/escaped_names.v
set hier tests/data/verilog/escaped_names_hier.v
foreach {reader netlist top} [list load_verilog $flat escaped load_verilog_MT $flat escaped \
                                load_verilog $hier escaped_hier load_verilog_MT $hier escaped_hier] {
  set what "$reader [file tail $netlist]"
  set_maxthreads 4
  $reader $netlist
  save_verilog $tmp/out.v
  clear_design_data
  set text [read_text $tmp/out.v]
  foreach name {{\u/1 } {\u.2 } {\u(3 } {\u[4] } {\u=5 } {\a/b } {\c.d } {\e(f } {\g,h } {\i;j } {\o/1 }} {
    if {$top eq "escaped"} { expect_in $text $name }
  }
  outside_checks $what $tmp/out.v $top $netlist
  # Read back and written again, it is the same netlist.
  $reader $tmp/out.v
  save_verilog $tmp/again.v
  clear_design_data
  if {$top eq "escaped"} {
    puts [exec python3 tests/tools/netlist_nets_check.py $netlist $tmp/out.v $tmp/again.v]
  } elseif {[on_path yosys] ne ""} {
    outside_checks "$what, written again" $tmp/again.v $top $netlist
  }
}

# A DEF's names hold '/' and brackets without escapes: a placed netlist renamed as a flattening
# tool names its cells.
set f [open $tmp/plain.v w]
puts $f "module top (a, b, y, z);\n input a, b;\n output y, z;\n wire n1;\n INVX1 u1 ( .A(a), .Y(n1) );\
  \n NAND2X1 u2 ( .A(n1), .B(b), .Y(y) );\n BUFX2 u3 ( .A(n1), .Y(z) );\nendmodule"
close $f
load_verilog $tmp/plain.v
initialise_floorplan -utilisation 70 -aspectratio 1
io_place
set_placementstate 9 {1 0 0 0 0}
save_def -nets $tmp/plain.def
clear_design_data
set def [read_text $tmp/plain.def]
set def [regsub -all {\mu1\M} $def {sub/u1}]
set def [regsub -all {\mu2\M} $def {sub/x[3]}]
set def [regsub -all {(- |PIN )a\M} $def {\1p/q}]
set f [open $tmp/slash.def w]
puts -nonewline $f $def
close $f
load_def $tmp/slash.def
save_verilog $tmp/slash.v
clear_design_data
set text [read_text $tmp/slash.v]
foreach name {{INVX1 \sub/u1 } {NAND2X1 \sub/x[3] } {input \p/q ;} {.A(\p/q )}} { expect_in $text $name }
puts [exec python3 tests/tools/netlist_nets_check.py $tmp/slash.v $tmp/slash.def]
outside_checks "load_def slash.def" $tmp/slash.v top
