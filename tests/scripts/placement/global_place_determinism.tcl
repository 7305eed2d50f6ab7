# Two fresh runs of the adder flow, on one thread and on eight, give the same DEF (its date line
# aside) and the same progress files (the analytics file's runtime column aside).
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set bin [file readlink /proc/self/exe]
foreach threads {1 8} {
  file mkdir $tmp/$threads
  set f [open $tmp/$threads/run.tcl w]
  puts $f "set_maxthreads $threads
set_tempoutputdirectory $tmp/$threads/
load_lef tests/data/osu/osu018_stdcells.lef
load_verilog examples/adder_osu018.v
initialise_floorplan -corewidth 181.6 -coreheight 130
io_place
minimise_WL_B2B -solver 2
io_place
global_place -solver 2 -gradient 3
save_def -nets $tmp/$threads/placed.def
exit"
  close $f
  exec $bin -no_gui -qamode -f $tmp/$threads/run.tcl < /dev/null > $tmp/$threads/log 2>@1
}
proc without_date {text} { regsub -all -line {^# Generated on: .*$} $text {} }
proc without_runtime {text} { regsub -all -line {\t[0-9.]+$} $text {} }
if {[without_date [read_text $tmp/1/placed.def]] ne [without_date [read_text $tmp/8/placed.def]]} {
  error "the DEF files differ"
}
foreach name {HPWL overlap cellmoves qcmultipliers gradients} {
  if {[read_text $tmp/1/$name.temp] ne [read_text $tmp/8/$name.temp]} { error "$name.temp differs" }
}
if {[without_runtime [read_text $tmp/1/placementanalytics.temp]] ne [without_runtime [read_text $tmp/8/placementanalytics.temp]]} {
  error "placementanalytics.temp differs"
}
