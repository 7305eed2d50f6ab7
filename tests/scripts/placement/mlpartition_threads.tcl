# The threaded recursive bipartition under mlpartition gives what one thread gives: the same
# total cut and every component of mem_ctrl in the same mlpartition, for 2, 8 and 64 parts.
# The mlobject levels of mem_ctrl's clusters, built record by record on the threads, are the same
# at 1 and 8 threads on both sides, and so is the nets-based cut of the mlpartitions over them.
set tmp $env(TALVO_TEST_TMP)
set in [open tests/data/epfl/mem_ctrl_osu018.v.gz rb]
set out [open $tmp/mem_ctrl.v wb]
puts -nonewline $out [zlib gunzip [read $in]]
close $in
close $out
proc readfile {path} {
  set f [open $path]
  set text [read $f]
  close $f
  return $text
}
load_lef tests/data/osu/osu018_stdcells.lef
load_verilog $tmp/mem_ctrl.v
# The bipartition alone: no k-way pass after it.
set_mlpartition_optimisation_step 0
foreach k {2 8 64} {
  set results {}
  foreach threads {1 8} {
    set_maxthreads $threads
    log_output_to_file $tmp/run.log
    mlpartition -partitions $k -toplevelonly
    close_log_output_file
    regexp {INFO: Total cutsize: (\d+)} [readfile $tmp/run.log] -> cut
    log_output_to_file $tmp/parts.log
    foreach c [lsort [get_components]] { report_component_mlpartition $c }
    close_log_output_file
    lappend results [list $cut [readfile $tmp/parts.log]]
    remove_mlpartitions
  }
  if {[lindex $results 0] ne [lindex $results 1]} { error "k = $k: 8 threads differ from one" }
  puts "SAME k = $k cut [lindex $results 0 0]"
}
extract_mlclusters
set results {}
foreach threads {1 8} {
  set_maxthreads $threads
  extract_mlobjects_CCs
  log_output_to_file $tmp/levels.log
  foreach l {0 1 2 3 4} {
    report_mlobjects_CCs $l
    report_mlobjects_CCsaux $l
  }
  close_log_output_file
  lappend results [readfile $tmp/levels.log]
}
if {[lindex $results 0] ne [lindex $results 1]} { error "the mlobject levels at 8 threads differ from one" }
puts "SAME levels [string length [lindex $results 0]]"
# Level by level with the optimisation step: the k-way passes and the unfolding too.
set_mlpartition_optimisation_step 1
set cuts {}
foreach threads {1 8} {
  set_maxthreads $threads
  # A level-by-level run leaves level 0 only: every run starts from all the levels.
  extract_mlobjects_CCs
  mlpartition -partitions 4
  log_output_to_file $tmp/cut.log
  report_net_based_mlpartitions_cutsize
  close_log_output_file
  lappend cuts [readfile $tmp/cut.log]
  remove_mlpartitions
}
if {[lindex $cuts 0] ne [lindex $cuts 1]} { error "the nets-based cut at 8 threads differs from one" }
puts "SAME cut"
