# The own partitioner on mem_ctrl over its mlclusters: the top level split by recursive
# bipartition, then every level below refined or skipped down to level 0, which alone stays in
# the mlobject tables; the saved script holds every cell once with its area and the cut the
# program reports, and loads the same membership in a fresh process. With -toplevelonly no level
# in between is refined and the levels stay.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
proc unpack {gz name} {
  set in [open $gz rb]
  set out [open $::tmp/$name wb]
  puts -nonewline $out [zlib gunzip [read $in]]
  close $in
  close $out
  return $::tmp/$name
}
proc readfile {path} {
  set f [open $path]
  set text [read $f]
  close $f
  return $text
}
proc membership {path} {
  log_output_to_file $path
  foreach c [lsort [get_components]] { report_component_mlpartition $c }
  close_log_output_file
}
proc logged {path command} {
  log_output_to_file $path
  uplevel #0 $command
  close_log_output_file
  return [readfile $path]
}
set memctrl [unpack tests/data/epfl/mem_ctrl_osu018.v.gz mem_ctrl.v]
set lef tests/data/osu/osu018_stdcells.lef
load_lef $lef
load_verilog $memctrl
extract_mlclusters

set log [logged $tmp/run.log {mlpartition -partitions 4}]
set top [expr {[llength [regexp -all -inline {Performing Recursive Bi-partitioning in level \d+} $log]]}]
if {$top != 1 || ![regexp {INFO: Performing Recursive Bi-partitioning in level (\d+)} $log -> L] || $L < 2} {
  error "no single bipartition at the top: $top"
}
# Every level below the top: one k-way pass or one skip line, in falling order.
set order {}
foreach {line level} [regexp -all -inline {(?:Performing k-way partitioning in level|Skip level) (\d+)} $log] {
  lappend order $level
}
set want {}
for {set l [expr {$L - 1}]} {$l >= 0} {incr l -1} { lappend want $l }
if {$order ne $want} { error "levels refined or skipped: $order, expected $want" }
foreach line {"Multi-Level Partitioning effort type set to normal" "Multi-Level Partitioning tool type set to Orvel"
              "REPORT: Recursive Bi-Partitioning CPU Time = " "REPORT: Total Partitioning CPU Time = "} {
  if {[string first $line $log] < 0} { error "missing: $line" }
}
# The optimisation step ends on the cut its last iteration reached.
set ending {\n\d+ +\| (\d+) +\|[^\n]*\n-+\|\nINFO: Nets Based[^\n]*\nINFO: Multi-Level Partitions Cutsize: HOC (\d+),}
append ending {[^\n]*\nREPORT: Partitioning optimisation Step}
if {![regexp $ending $log -> row next] || $row != $next} { error "optimisation step does not end on its last row" }
# The last net-based count is the run's result.
lassign [lrange [regexp -all -inline {Nets Based Multi-Level Partitions Cutsize: HOC (\d+), COC (\d+)} $log] end-1 end] hoc coc
set stats [logged $tmp/stats.log report_mlobjects_CCs_stats]
if {[regexp -line {^1 +\|} $stats] || ![regexp -line {^0 +\|} $stats]} { error "levels above 0 kept: $stats" }
puts "LEVELS refined down to 0"

save_mlpartitions $tmp/p.tcl
set check [exec python3 tests/tools/partition_check.py saved $memctrl --lef $lef --script $tmp/p.tcl]
if {$check ne "HOC $hoc, COC $coc"} { error "checker: $check, program: HOC $hoc, COC $coc" }
membership $tmp/before.txt
set f [open $tmp/fresh.tcl w]
puts $f "load_lef $lef\nload_verilog $memctrl\nload_mlpartitions $tmp/p.tcl"
puts $f "log_output_to_file $tmp/after.txt\nforeach c \[lsort \[get_components\]\] { report_component_mlpartition \$c }"
puts $f "close_log_output_file"
close $f
exec [talvo_binary] -no_gui -qamode -f $tmp/fresh.tcl < /dev/null
if {[readfile $tmp/before.txt] ne [readfile $tmp/after.txt]} { error "membership differs after loading" }
puts "SAVED and loaded"

remove_mlpartitions
set log [logged $tmp/top.log {mlpartition -partitions 4 -toplevelonly}]
if {[regexp {Performing Recursive Bi-partitioning|Performing k-way partitioning|Skip level} $log]} {
  error "levels refined with -toplevelonly"
}
set stats [logged $tmp/stats.log report_mlobjects_CCs_stats]
if {![regexp -line "^$L +\\|" $stats]} { error "levels dropped with -toplevelonly: $stats" }
puts "TOP level only"
