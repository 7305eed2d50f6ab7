# A false path declared after a first timing of a netlist whose clock gates take data (an enable,
# a select): the next update, full or incremental, walks the clocks through the gates from the
# clock alone and gives every endpoint, setup and hold, what a fresh process that declares the
# false path before its one timing gives. The clock walk had timed the gates from the data the
# first timing left on their other inputs (r1/D's setup slack -1.086 ns, 8.909 ns fresh).
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set design {
  load_lib {{tests/data/osu/osu018_stdcells.lib}}
  load_verilog tests/data/verilog/clock_gates_with_data_osu018.v
  create_clock clk -period 10 -name clk
  set_input_delay 1 -clock clk [get_ports {en d sel}]
  set_input_delay 7 -clock clk [get_ports d2]
  set_input_delay 0 -clock clk [get_ports d3]
  set_output_delay 1 -clock clk [get_ports {gout qout o2 o3 o4}]
}
proc slacks_of {script} {
  global tmp
  set f [open $tmp/run.tcl w]
  puts $f "source tests/common/script_helpers.tcl\n$script"
  puts $f {puts "SLACKS [list [endpoint_slacks -longest] [endpoint_slacks -shortest]]"}
  close $f
  set log [exec [talvo_binary] -no_gui -qamode -f $tmp/run.tcl < /dev/null]
  if {![regexp {SLACKS ([^\n]*)} $log -> slacks]} { error "no slacks from $script" }
  return $slacks
}
foreach falsepath {
  {set_false_path -to [get_ports o4]}
  {set_false_path -from [get_ports sel]}
  {set_false_path -hold -to [get_ports gout]}
} {
  set fresh [slacks_of "$design\n$falsepath\nfull_timing"]
  foreach update {full_timing incremental_update} {
    set got [slacks_of "$design\nfull_timing\n$falsepath\n$update"]
    foreach side {-longest -shortest} figures $fresh gotfigures $got {
      expect_equal "$falsepath, $update $side: endpoints" [lsort [dict keys $gotfigures]] [lsort [dict keys $figures]]
      dict for {pin slack} $figures {
        expect_equal "$falsepath, $update $side: $pin" [dict get $gotfigures $pin] $slack
      }
    }
  }
}
puts "false paths after a first timing of gated clocks: ok"
