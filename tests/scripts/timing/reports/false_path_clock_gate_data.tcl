# A false path declared after a first timing of a netlist whose clock gates take data (an enable,
# a select): the next update, full or incremental, walks the clocks through the gates from the
# clock alone and gives every endpoint, setup and hold, what a fresh process that declares the
# false path before its one timing gives. The clock walk had timed the gates from the data the
# first timing left on their other inputs (r1/D's setup slack -1.086 ns, 8.909 ns fresh).
source tests/common/script_helpers.tcl
set design {source tests/data/verilog/clock_gates_with_data_osu018.tcl}
foreach falsepath {
  {set_false_path -to [get_ports o4]}
  {set_false_path -from [get_ports sel]}
  {set_false_path -hold -to [get_ports gout]}
} {
  set fresh [fresh_endpoint_slacks "$design\n$falsepath\nfull_timing"]
  foreach update {full_timing incremental_update} {
    expect_same_endpoint_slacks "$falsepath, $update" \
      [fresh_endpoint_slacks "$design\nfull_timing\n$falsepath\n$update"] $fresh
  }
}
puts "false paths after a first timing of gated clocks: ok"
