# The own partitioner on mem_ctrl with mlobjects built without a level of components: the bipartition
# of the top level checks the cut its moves logged against the one it counts again, so both sides of
# the mlobject connections must weigh every connection the same; every cell then answers with its
# part, and the cut the run reports is the independent checker's count over those parts.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set memctrl $tmp/mem_ctrl.v
exec gzip -dc tests/data/epfl/mem_ctrl_osu018.v.gz > $memctrl
set lef tests/data/osu/osu018_stdcells.lef
load_lef $lef
load_verilog $memctrl
set_mlobjectCCsincludecomponents 0
extract_mlclusters

foreach k {2 4} {
  set log [output_of [list mlpartition -partitions $k]]
  if {![regexp {INFO: Total cutsize: (\d+)} $log -> total] || $total == 0} { error "k = $k: no bipartition cut" }
  lassign [lrange [regexp -all -inline {Nets Based Multi-Level Partitions Cutsize: HOC (\d+), COC (\d+)} $log] end-1 end] hoc coc
  if {$hoc eq ""} { error "k = $k: no net-based cut reported" }
  # Every cell's answer, in one log, as the checker's "name part" lines.
  log_output_to_file $tmp/answers$k.txt
  foreach c [get_components] { report_component_mlpartition $c }
  close_log_output_file
  set lines {}
  set used {}
  foreach {all c p} [regexp -all -inline -line {^Component (\S+) belongs to partition (-?\d+)} [read_text $tmp/answers$k.txt]] {
    if {$p < 0 || $p >= $k} { error "k = $k: $c in partition $p" }
    lappend lines "$c $p"
    dict incr used $p
  }
  if {[llength $lines] != [llength [get_components]] || [dict size $used] != $k} {
    error "k = $k: [llength $lines] cells answered, in [dict size $used] parts"
  }
  set f [open $tmp/parts$k.txt w]
  puts $f [join $lines \n]
  close $f
  set check [exec python3 tests/tools/partition_check.py cut $memctrl --lef $lef --parts $tmp/parts$k.txt]
  if {$check ne "HOC $hoc, COC $coc"} { error "k = $k: checker $check, program HOC $hoc, COC $coc" }
  puts "PARTITIONED into $k without components"
  remove_mlpartitions
}
