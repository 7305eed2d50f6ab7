# mlpartition handing the split to an outside partitioner (the fake in tests/tools, run through
# a link named as the tool): the tool line, the words it was run with, its four parts as the
# step's level-0 mlclusters (node id mod 4), no tool files left; then a tool that fails keeps
# those mlclusters and fails the command.
set tmp $env(TALVO_TEST_TMP)
set root [pwd]
file mkdir $tmp/bin
file link -symbolic $tmp/bin/hmetis $root/tests/tools/fake_partitioner.py
set env(HMETIS_EXECUTABLE_PATH) $tmp/bin/hmetis
load_lef $root/tests/data/osu/osu018_stdcells.lef
load_verilog $root/examples/adder_osu018.v
cd $tmp
# Members per mlcluster, from the dump.
proc members {} {
  global tmp
  report_mlclusters -file $tmp/dump.txt
  set f [open $tmp/dump.txt]
  set counts {}
  set c -1
  foreach line [split [read $f] \n] {
    if {[regexp {^Multi-Level Cluster Index: (\d+),} $line -> c]} { dict set counts $c 0 }
    if {$c >= 0 && [string match "Member is Component*" $line]} { dict incr counts $c }
  }
  close $f
  return $counts
}
mlpartition -partitions 4 -tool hMETIS
puts "members [members] of [llength [get_components]]"
puts "left [glob -nocomplain *.hgr*]"
set env(FAKE_PARTITIONER_MODE) exit1
if {![catch {mlpartition -partitions 4 -tool hMETIS}]} { error "a failed tool passed" }
puts "kept [members]"
