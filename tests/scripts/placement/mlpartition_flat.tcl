# The own partitioner on a flat 2.5D design, direct: each component's tier is its mlpartition;
# the saved script (escaped port names included) holds every cell once and loads the same
# membership in the same process; the performance flag leaves out every cut line.
set tmp $env(TALVO_TEST_TMP)
proc readfile {path} {
  set f [open $path]
  set text [read $f]
  close $f
  return $text
}
proc logged {path command} {
  log_output_to_file $path
  uplevel #0 $command
  close_log_output_file
  return [readfile $path]
}
proc membership {} {
  set text [logged $::tmp/parts.log {foreach c [lsort [get_components]] { report_component_mlpartition $c }}]
  set parts {}
  foreach {line c p} [regexp -all -inline {Component (\S+) belongs to partition (-?\d+)} $text] { dict set parts $c $p }
  return $parts
}
set lef tests/data/osu/osu018_stdcells.lef
set_vertical_integration_mode 1
load_lef $lef
load_verilog examples/adder_osu018.v
set log [logged $tmp/run.log {mlpartition -partitions 2 -toplevelonly}]
if {[string first "REPORT: Total Partitioning CPU Time" $log] < 0} { error "no run: $log" }
set parts [membership]
if {[dict size $parts] != [llength [get_components]]} { error "mlpartitions of [dict size $parts] components" }
set tiers [logged $tmp/tiers.log {report_component_tier -all}]
set n 0
foreach {line c t} [regexp -all -inline {Component: (\S+) is assigned into Tier: (\d+)} $tiers] {
  if {[dict get $parts $c] != $t} { error "$c: tier $t, mlpartition [dict get $parts $c]" }
  incr n
}
if {$n != [llength [get_components]]} { error "tiers of $n components" }
puts "TIERS are the mlpartitions"

save_mlpartitions $tmp/adder.tcl
lassign [lrange [regexp -all -inline {Nets Based Multi-Level Partitions Cutsize: HOC (\d+), COC (\d+)} $log] end-1 end] hoc coc
set check [exec python3 tests/tools/partition_check.py saved examples/adder_osu018.v --lef $lef --script $tmp/adder.tcl]
if {$check ne "HOC $hoc, COC $coc"} { error "checker: $check, program: HOC $hoc, COC $coc" }
remove_mlpartitions
extract_mlobjects_CCs
load_mlpartitions $tmp/adder.tcl
if {[membership] ne $parts} { error "membership differs after loading" }
report_mlpartitions -file "$tmp/a b\[1\];.txt"
if {[string first "Mlpartitions contents at level 0" [readfile "$tmp/a b\[1\];.txt"]] < 0} { error "report file" }
puts "SAVED and loaded"

remove_mlpartitions
set log [logged $tmp/perf.log {mlpartition -partitions 2 -level 0 -performance}]
if {[string first "Cutsize: HOC" $log] >= 0 || [string first "REPORT: Total Partitioning CPU Time" $log] < 0} {
  error "performance run: $log"
}
puts "PERFORMANCE run without cut lines"
