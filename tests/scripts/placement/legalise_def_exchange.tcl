# The legalised DEF leaves this process intact: a fresh run of the binary reads it back to the same
# rows, positions, pins and nets, and qflow's router reads every component, pin and net of it.
# The OSU LEF has no layer heights, so the automatic pin-layer choice cannot find its lowest metals:
# the flow names them, in every process, as the DEF reader takes no pin layers from the file.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set lef tests/data/osu/osu018_stdcells.lef
load_lef $lef
set_toplevelpinlayers {metal1 metal2}
load_verilog examples/adder_osu018.v
initialise_floorplan -utilisation 95 -aspectratio 1
io_place
random_placement_def $lef $tmp/floorplan.def $tmp/random.def 11
load_def $tmp/random.def
legalise_components -order 0 -blockagesmethod 0
save_def -nets $tmp/legal.def

# Everything after the banner (whose date differs between runs) but the pin shapes: the reader
# keeps a pin's position and side, its shape follows the pin parameters of the process.
proc design_body {file} {
  set text [read_text $file]
  set at [string first "\nUNITS DISTANCE" $text]
  if {$at < 0} { error "$file: no UNITS line" }
  regsub -all {(\+ LAYER \S+) \([^)]*\) \([^)]*\)} [string range $text $at end] {\1} body
  return $body
}

# A fresh process: load into the rows, check, save again.
set fresh [open $tmp/fresh.tcl w]
puts $fresh "load_lef $lef
set_toplevelpinlayers {metal1 metal2}
load_def $tmp/legal.def -fillrows
check_placement_is_legal
save_def -nets $tmp/fresh.def"
close $fresh
set bin [file readlink /proc/[pid]/exe]
set out [exec $bin -no_gui -qamode -f $tmp/fresh.tcl < /dev/null 2>@1]
if {[regexp -line {^ERROR.*$} $out line]} { error "fresh process: $line" }
if {![string match "*INFO: Current Placement is legal.*" $out]} { error "fresh process: not legal\n$out" }
if {[design_body $tmp/legal.def] ne [design_body $tmp/fresh.def]} {
  exec diff $tmp/legal.def $tmp/fresh.def
  error "the fresh process wrote another design"
}
puts "fresh process: same design"

# The router, when installed, takes every component, pin and net.
if {[qrouter_reads $lef $tmp/legal.def]} { puts "qrouter read every component, pin and net" }
