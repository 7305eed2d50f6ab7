# A port's input or output delay keeps the port an end of timed paths whatever a pass did to its
# flag since: one inverter driving three, each to an output port, timed with input and output
# delays of 0 and no clock (OpenSTA's figures, a virtual clock of 1,000 ns with output delays of
# 1,000 ns: worst slack -0.082077 ns, TNS -0.246231 ns; after a BUFX2 behind the first inverter
# -0.156128 and -0.468385). Output delays set after a first timing without them left every slack
# at 0: that timing had taken the input port out of the constrained set and the reset kept it out.
# After the buffer an incremental setup update timed the buffer before its driver, took the output
# ports out for good, and a full timing after it found every arrival 0.
source tests/common/script_helpers.tcl
set tmp [file join $::env(TALVO_TEST_TMP) port_delays_kept_constrained]
file mkdir $tmp
set f [open $tmp/fanout3.v w]
puts $f "module fanout3(a, y0, y1, y2);\n  input a;\n  output y0, y1, y2;\n  wire n;\n  INVX1 d (.A(a), .Y(n));"
foreach i {0 1 2} { puts $f "  INVX1 u$i (.A(n), .Y(y$i));" }
puts $f endmodule
close $f
set load "load_lef [file join [pwd] tests/data/osu/osu018_stdcells.lef]
load_lib {{[file join [pwd] tests/data/osu/osu018_stdcells.lib]}}
load_verilog $tmp/fanout3.v
set_input_delay 0 \[all_inputs\]"
set incremental {
compute_delay -corner 0 -longest -incremental
compute_slack -corner 0 -longest -backannotate -incremental
}
# label, the steps after the load and the input delays, worst slack and TNS (ns)
foreach {label steps worst tns} [list \
  "output delays set first" {
    set_output_delay 0 [all_outputs]
    report_timing -corner 0 -longest -backannotate
  } -0.082077 -0.246231 \
  "output delays set after a first timing" {
    report_timing -corner 0 -longest -backannotate
    set_output_delay 0 [all_outputs]
    report_timing -corner 0 -longest -backannotate
  } -0.082077 -0.246231 \
  "buffer, incremental setup update, full timing" "
    set_output_delay 0 \[all_outputs\]
    report_timing -corner 0 -longest -backannotate
    eco_insert_buffer BUFX2 -from fanout3/d/Y
    $incremental
    report_timing -corner 0 -longest -backannotate
  " -0.156128 -0.468385 \
  "buffer, incremental setup update" "
    set_output_delay 0 \[all_outputs\]
    report_timing -corner 0 -longest -backannotate
    eco_insert_buffer BUFX2 -from fanout3/d/Y
    $incremental
  " -0.156128 -0.468385 \
] {
  set script $tmp/case.tcl
  set out [open $script w]
  puts $out "$load\n$steps"
  puts $out {puts "RESULT [lindex [lsort -real [lmap p {y0 y1 y2} {get_pin_slack fanout3/$p -longest -min}]] 0] [get_TNS]"}
  close $out
  set log [exec [talvo_binary] -no_gui -qamode -f $script < /dev/null 2>@1]
  if {![regexp -line {^RESULT (\S+) (\S+)$} $log -> gotworst gottns]} { error "$label: no result in\n$log" }
  expect_near "$label: worst slack" $gotworst $worst 0.000002
  expect_near "$label: TNS" $gottns $tns 0.000002
}
file delete -force $tmp
