# Bus ports named by escaped identifiers connect across the hierarchy like any other bus: the
# bits a module's cells name "\in$bus [0]" are the bits its parent connects to the port, and the
# bits of the top module's escaped bus are its top-level pins. Both readers, timed against
# OpenSTA 2.0.17 on the same netlist (output pin capacitances 0): every endpoint, setup and
# hold, within 1 ps. save_verilog writes such a bit as a select after the name's closing blank
# ("\in$bus [0]", not the other wire "\in$bus[0] "): read back, the netlist times the same, and
# yosys proves it equivalent to the one read.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set lib tests/data/osu/osu018_stdcells.lib
set netlist tests/data/verilog/escaped_bus_ports_osu018.v
load_lef tests/data/osu/osu018_stdcells.lef
load_lib [list [list $lib]]

# {pin setup hold} in ns, OpenSTA's figures.
set cases {
  {{\e$0/_5_/D} -0.076410 0.216150}
  {{\e$0/_4_/D} -0.062481 0.194805}
  {y -0.019670 0.328040}
  {{\q$[1]} 0.093400 0.233202}
  {{\q$[0]} 0.100868 0.225753}
  {{part[0]} 0.110000 0.290000}
  {{part[1]} 0.118230 0.280614}
}
proc constrain_and_time {} {
  output_of {
    create_clock clk -period 0.4 -name clk
    set_input_delay 0.1 -clock clk [get_ports {\a$b[0]}]
    set_input_delay 0.15 -clock clk [get_ports {\a$b[1]}]
    set_output_delay 0.1 -clock clk [get_ports {\q$[0]}]
    set_output_delay 0.12 -clock clk [get_ports {\q$[1]}]
    set_output_delay 0.14 -clock clk [get_ports {part[0]}]
    set_output_delay 0.16 -clock clk [get_ports {part[1]}]
    set_output_delay 0.18 -clock clk [get_ports y]
  }
  full_timing
}
proc expect_cases {what} {
  global cases
  foreach c $cases {
    lassign $c pin setup hold
    expect_near "$what: $pin setup slack" [get_pin_slack $pin -longest -min] $setup 0.001
    expect_near "$what: $pin hold slack" [get_pin_slack $pin -shortest -min] $hold 0.001
  }
}

foreach reader {load_verilog load_verilog_MT} {
  set_maxthreads 4
  $reader $netlist
  # Every cell input inside the submodule is driven from the top-level pins.
  set check [output_of check_design]
  if {[string first Undriven $check] >= 0} { error "$reader: $check" }
  constrain_and_time
  expect_cases $reader
  # A bus pin of a submodule under an escaped instance name, typed with its select as every
  # other bus pin is: the pin the netlist keys with the bit.
  foreach bit {0 1} {
    expect_near "$reader: \\e\$0/part\[$bit\] setup slack" [get_pin_slack "\\e\$0/part\[$bit\]" -longest -min] \
      [get_pin_slack "\\e\$0/part|$bit" -longest -min] 1e-9
  }
  save_verilog $tmp/out.v
  clear_design_data
  set text [read_text $tmp/out.v]
  foreach part {{.A(\in$bus [0] )} {.Q(\out$bus [1] )} {assign part[0] = \in$bus [1] ;} {.A(\a$b [1] )}} {
    expect_in $text $part
  }
  $reader $tmp/out.v
  constrain_and_time
  expect_cases "$reader, written and read back"
  clear_design_data
  if {[on_path yosys] ne ""} {
    exec yosys -q -p "read_liberty $lib; read_verilog $netlist; hierarchy -top escaped_bus_top; flatten;\
      rename escaped_bus_top gold; design -stash gold; read_liberty $lib; read_verilog $tmp/out.v;\
      hierarchy -top escaped_bus_top; flatten; rename escaped_bus_top gate; design -stash gate;\
      design -copy-from gold -as gold gold; design -copy-from gate -as gate gate; read_liberty -ignore_miss_func $lib;\
      equiv_make gold gate eq; hierarchy -top eq; equiv_simple -seq 5; equiv_induct; equiv_status -assert" > $tmp/yosys.log 2>@1
    puts "$reader: yosys proves the written netlist equivalent"
  }
}
