# save_verilog writes every module of a hierarchy as it was read, also where its parent joins
# two of its ports on one net (two inputs, two bits of a bus input) or takes an output that the
# module passes through from an input: yosys proves each module of the written file, with the
# modules below it, equivalent to the module read, through both readers.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set lib tests/data/osu/osu018_stdcells.lib
set netlist tests/data/verilog/hier_joined_ports.v
load_lef tests/data/osu/osu018_stdcells.lef

foreach reader {load_verilog load_verilog_MT} {
  set_maxthreads 4
  $reader $netlist
  save_verilog $tmp/out.v
  clear_design_data
  # The cells of the innermost module stay on their own ports.
  set text [read_text $tmp/out.v]
  foreach pin {{INVX1 u1 ( .A(a)} {NAND2X1 u2 ( .A(b), .B(d[1])} {NOR2X1 u3 ( .A(d[0]), .B(c)} {assign w = c;}} {
    expect_in $text $pin
  }
  if {[on_path yosys] eq ""} continue
  exec yosys -q -p "read_liberty $lib; read_verilog $tmp/out.v; hierarchy -top top; check -assert" > $tmp/yosys.log 2>@1
  foreach module {leaf mid top} {
    exec yosys -q -p "read_liberty $lib; read_verilog $netlist; hierarchy -top $module; flatten; rename $module gold;\
      read_liberty -overwrite $lib; read_verilog -overwrite $tmp/out.v; rename $module gate;\
      miter -equiv -flatten -make_assert gold gate miter; sat -verify -prove-asserts miter" > $tmp/yosys.log 2>@1
    puts "$reader: yosys proves module $module as written equivalent to the one read"
  }
}
