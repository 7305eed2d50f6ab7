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

# The router, when installed: it must take every component, pin and net, and complain of nothing
# but the second TRACKS line of each layer (it keeps one direction per layer; both are valid DEF).
set qrouter ""
foreach dir [split $env(PATH) :] {
  if {$dir ne "" && [file executable $dir/qrouter]} { set qrouter $dir/qrouter; break }
}
if {$qrouter eq ""} {
  puts "qrouter not installed: router check skipped"
  return
}
set legal [read_text $tmp/legal.def]
regexp {\nCOMPONENTS (\d+) ;} $legal -> ncomponents
regexp {\nPINS (\d+) ;} $legal -> npins
regexp {\nNETS (\d+) ;} $legal -> nnets
set cfg [open $tmp/route.cfg w]
puts $cfg "read_lef [file normalize $lef]\nread_def $tmp/legal.def\nquit"
close $cfg
set routed [exec $qrouter -nog -noc -s $tmp/route.cfg < /dev/null 2>@1]
foreach {what n} [list "subcell instances" $ncomponents pins $npins nets $nnets] {
  if {![regexp "Processed $n $what total" $routed]} { error "qrouter did not read $n $what:\n$routed" }
}
if {![regexp {DEF Read: encountered (\d+) errors} $routed -> errors]} { set errors 0 }
set tracks [regexp -all {Only one TRACKS line per layer allowed} $routed]
if {$errors != $tracks} { error "qrouter: $errors DEF errors, $tracks of them TRACKS lines:\n$routed" }
foreach bad {"Don't know how to parse layer" "No layer defined" "outside of route layer"} {
  if {[string first $bad $routed] >= 0} { error "qrouter: $bad\n$routed" }
}
puts "qrouter read $ncomponents components, $npins pins, $nnets nets"
