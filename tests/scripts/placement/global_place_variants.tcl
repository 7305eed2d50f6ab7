# The flat run commands beside global_place on the EPFL adder at its packed core (181.6 x 130):
# the threaded commands give the same DEF for every thread count and for both kinds of threads
# and refuse the GSL solver before their run line; the sized-matrix command needs the net box
# cache; the timing-driven command re-times the design on its pass schedule, logs TNS and WNS,
# and leaves the flat placement state with the timing flag down.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set bin [file readlink /proc/self/exe]
set flow "load_lef tests/data/osu/osu018_stdcells.lef
load_lib {{tests/data/osu/osu018_stdcells.lib}}
load_verilog examples/adder_osu018.v
set_input_delay 0 \[all_inputs\]
set_output_delay 0 \[all_outputs\]
initialise_floorplan -corewidth 181.6 -coreheight 130
io_place
minimise_WL_B2B -solver 2
io_place
"
# One fresh run of `command` on `threads` threads; its log.
proc run {name threads command {before {}}} {
  global tmp bin flow
  file mkdir $tmp/$name
  set f [open $tmp/$name/run.tcl w]
  puts $f "set_maxthreads $threads\nset_tempoutputdirectory $tmp/$name/\n$flow$before\n$command
save_def -nets $tmp/$name/placed.def\nreport_placementstate\nexit"
  close $f
  exec $bin -no_gui -qamode -f $tmp/$name/run.tcl < /dev/null > $tmp/$name/log 2>@1
  return [read_text $tmp/$name/log]
}
proc without_date {text} { regsub -all -line {^# Generated on: .*$} $text {} }
proc rows {file} { llength [lsearch -all -inline -not -regexp [split [read_text $file] \n] {^#|^$}] }

set reference {}
foreach command {global_place_MT global_place_openMP_MT} {
  foreach threads {1 8} {
    set log [run $command$threads $threads "$command -solver 2 -gradient 3"]
    if {![string match "*DEBUG: Maximum Number of Threads: $threads*" $log]} { error "no thread line: $command" }
    if {![string match "*phaseGPflat*" $log]} { error "not placed flat: $command $threads" }
    set def [without_date [read_text $tmp/$command$threads/placed.def]]
    if {$reference eq {}} { set reference $def } elseif {$def ne $reference} {
      error "$command on $threads threads placed differently"
    }
  }
}
# Four progress files, with the short HPWL and overlap format lines.
foreach name {HPWL overlap cellmoves qcmultipliers} {
  if {![file exists $tmp/global_place_MT8/$name.temp]} { error "no $name.temp" }
}
if {[file exists $tmp/global_place_MT8/gradients.temp]} { error "a threaded run wrote gradients.temp" }

# A timing-driven run whose exit tests are out of reach: 12 solves; the design is timed in
# passes 1, 4 and 7 (interval 3, at most 3 analyses), so TNS.temp holds a row per solve and a
# final row, its values changing at rows 0, 3 and 6 only.
set log [run timed 1 "global_timing_driven_place -solver 2 -gradient 3 -iterations 12" \
  "set_global_place_overlapmetricexit 0.0001
set_global_place_overlapmetrictargetutilisationexit 0.0001
set_global_place_tdplacestaiterationinterval 3
set_global_place_tdplacemaxstaiterations 3
set_global_place_upperboundtype -1"]
if {[regexp -all {Slack: } $log] != 3} { error "timed [regexp -all {Slack: } $log] times" }
foreach name {TNS WNS} {
  set values {}
  foreach line [split [read_text $tmp/timed/$name.temp] \n] {
    if {[regexp {^#|^$} $line]} continue
    lappend values [lindex $line 1]
  }
  if {[llength $values] != 13} { error "$name.temp holds [llength $values] rows" }
  set changes {}
  for {set i 1} {$i < 12} {incr i} {
    if {[lindex $values $i] ne [lindex $values [expr {$i - 1}]]} { lappend changes $i }
  }
  if {[lindex $values 0] eq "0.000" && $name eq "WNS"} { error "WNS never measured" }
  foreach c $changes { if {$c ni {3 6}} { error "$name changed at row $c: $changes" } }
}
if {![string match "*phaseGPflat*" $log]} { error "the timed run left another state" }

# On a design without any placement yet, both timing-driven loops time the placement they are
# making: the worst slack of the analyses in passes 1, 4 and 7 follows the spreading cells.
set placedflow $flow
set flow [string map [list "minimise_WL_B2B -solver 2\nio_place\n" {}] $flow]
foreach command {global_timing_driven_place global_timing_driven_place_MT} {
  run fresh$command 2 "report_placementstate\n$command -solver 2 -gradient 3 -iterations 12" \
    "set_global_place_overlapmetricexit 0.0001
set_global_place_overlapmetrictargetutilisationexit 0.0001
set_global_place_tdplacestaiterationinterval 3
set_global_place_tdplacemaxstaiterations 3
set_global_place_upperboundtype -1"
  if {![string match "*State: nodata*" [read_text $tmp/fresh$command/log]]} { error "$command: placed before the run" }
  set values {}
  foreach line [split [read_text $tmp/fresh$command/WNS.temp] \n] {
    if {![regexp {^#|^$} $line]} { lappend values [lindex $line 1] }
  }
  if {[llength [lsort -unique [list [lindex $values 0] [lindex $values 3] [lindex $values 6]]]] != 3} {
    error "$command: the analyses did not follow the placement: $values"
  }
}
set flow $placedflow

# Refusals before anything runs.
set_tempoutputdirectory $tmp/
load_lef tests/data/osu/osu018_stdcells.lef
load_verilog examples/adder_osu018.v
refused {global_place_MT -solver 2 -gradient 3}
initialise_floorplan -corewidth 181.6 -coreheight 130
io_place
foreach command {global_place_MT global_place_openMP_MT global_timing_driven_place_MT} {
  refused [list $command -solver 0 -gradient 3]
}
refused {global_place_MT -solver 2 -gradient 3 -sized_matrix}
refused {global_place_MT -solver 2 -gradient 3 -incremental}
set_global_place_enableccBBs 0
refused {global_sized_matrix_place -solver 2 -gradient 3}
set_global_place_enableccBBs 1
set_placementstate 13 {1 0 0 0 1}
refused {global_timing_driven_place -solver 2 -gradient 3}
refused {minimise_WL_B2B_MT -solver 0}
