# The token game coupled to an outside circuit simulation: the first step drives req from 0.1 to
# 0.11 ns, a stub script in place of the simulator writes the measurement of ack+, and the next
# steps put the later req transitions at the measured times; the script path holds a blank and
# a ';' and runs as one argument. Then the Verilog testbench of the handshake on a buffer chain,
# compiled with the cell models and run with the design's SDF: its Period lines follow the
# computed period.
source tests/common/script_helpers.tcl
proc expect_in {what text part} {
  if {[string first $part $text] < 0} { error "$what: no \"$part\" in:\n$text" }
}

set dir $env(TALVO_TEST_TMP)
set f [open $dir/hs.g w]
puts $f ".inputs req\n.outputs ack\n.graph\nreq+ ack+\nack+ req-\nreq- ack-\nack- req+\n.marking {<ack-,req+>}\n.end"
close $f
set f [open $dir/hs.v w]
puts $f "module hs (req, ack);\n  input req;\n  output ack;\n  wire n1, n2;\n  BUFX2 u1 (.A(req), .Y(n1));\n  BUFX2 u2 (.A(n1), .Y(n2));\n  BUFX2 u3 (.A(n2), .Y(ack));\nendmodule"
close $f
refused {save_eventgraph_verilog_testbench -output $dir/tb.v -timescale 1ns/1ps}
load_lef {tests/data/osu/osu018_stdcells.lef}
load_lib {{tests/data/osu/osu018_stdcells.lib}}
load_verilog $dir/hs.v
refused {save_eventgraph_verilog_testbench -output $dir/tb.v -timescale 1ns/1ps}
load_g $dir/hs.g

# The stub simulator: measures ack+ at 0.35 ns.
file mkdir "$dir/sim dir;x"
set script "$dir/sim dir;x/run.csh"
set f [open $script w]
puts $f "echo \"Analysis Type: tran\" > $dir/meas.txt"
puts $f "echo \"ack+1 = 3.5e-10\" >> $dir/meas.txt"
puts $f "echo \"Time accumulated: CPU = 1 s, elapsed = 2 ms\""
close $f
set spice [list -spice -stimulusfile $dir/stim.sp -meascommandfile $dir/meas.cmd -measvaluesfile $dir/meas.txt \
           -powernet vdd -voltage 1.1 -groundnet gnd -spectrescript $script]
refused {run_step_simulation_eventgraph -spice -stimulusfile $dir/stim.sp}
# The simulator's log goes to the working directory.
set home [pwd]
cd $dir
# Step 1: req+ fires (its edge holds the token): the first source of req.
run_step_simulation_eventgraph {*}$spice
expect_in "first stimulus" [read_text $dir/stim.sp] "Vreq req 0 PWL 0ns 0v 0.1ns 0v 0.110ns 1.10v"
# Step 2: ack+ fires: its measurement, for its first rising crossing.
run_step_simulation_eventgraph {*}$spice
expect_in "measurement" [read_text $dir/meas.cmd] ".MEAS TRAN ack+1 WHEN v(ack)=0.550 RISE=1"
# Step 3: req- fires at the measured ack+ time, 0.01 ns wide.
run_step_simulation_eventgraph {*}$spice
expect_in "extended stimulus" [read_text $dir/stim.sp] "0.110ns 1.10v 0.350ns 1.10v 0.360ns 0.00v"
if {[read_text $dir/meas.cmd] ne ""} { error "measurements of an earlier step left" }

# A script that fails is an error.
set f [open $script w]
puts $f "exit 3"
close $f
refused {run_step_simulation_eventgraph {*}$spice}
cd $home

# The testbench: measured around the critical cycle, environment from the marking.
log_output_to_file $dir/period.txt
report_timing -async -corner 0 -longest
close_log_output_file
if {![regexp {Computed Event Graph Period: p = ([0-9.]+)} [read_text $dir/period.txt] all period]} {
  error "no period:\n[read_text $dir/period.txt]"
}
refused {save_eventgraph_verilog_testbench -output $dir/tb.v -timescale}
refused {save_eventgraph_verilog_testbench -timescale 1ns/1ps -reset x}
save_eventgraph_verilog_testbench -output $dir/tb.v -timescale 1ns/1ps
set tb [read_text $dir/tb.v]
expect_in "testbench" $tb "module hs_tb();"
expect_in "testbench" $tb "\$sdf_annotate(\"hs.sdf\", dut);"
expect_in "testbench" $tb "always @(reset or posedge ack)"
expect_in "testbench" $tb "\t\t#(0.001) req <= 0;"
compute_delay -corner 0 -longest
save_sdf $dir/hs.sdf -corner 0 -longest
set cells /usr/share/qflow/tech/osu018/osu018_stdcells.v
if {[file exists $cells] && [file executable /usr/bin/iverilog]} {
  exec -ignorestderr iverilog -g2012 -gspecify -o $dir/tb.vvp $dir/tb.v $dir/hs.v $cells
  # The testbench names its SDF file without a directory.
  cd $dir
  set out [exec vvp -n tb.vvp 2>@1]
  cd $home
  puts $out
  # A full cycle: the six cell delays, each rounded to the cell models' 10 ps precision, and
  # the environment's two 1 ps responses. The models' own specify delays (no SDF) or a
  # testbench delay in the wrong unit land well outside.
  if {![regexp {Period +2: ([0-9.]+)} $out all simulated]} { error "no second period in:\n$out" }
  if {abs($simulated - ($period + 0.002)) > 6 * 0.005} {
    error "simulated period $simulated against the computed $period:\n$out"
  }
}
puts "stepping done"
