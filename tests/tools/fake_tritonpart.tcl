# The TritonPart stand-in's Tcl side: evaluates the script it is given as the tool would, with
# triton_part_hypergraph writing <hypergraph>.part.<k> (node number mod k, or the number itself
# with FAKE_PARTITIONER_MODE identity; nothing with mode nothing). Run as
#   tclsh fake_tritonpart.tcl <script>
proc triton_part_hypergraph {args} {
  array set o $args
  set file $o(-hypergraph_file)
  set k $o(-num_parts)
  set f [open $file]
  set n [lindex [gets $f] 1]
  close $f
  set mode [expr {[info exists ::env(FAKE_PARTITIONER_MODE)] ? $::env(FAKE_PARTITIONER_MODE) : ""}]
  if {$mode eq "nothing"} { return }
  set out [open $file.part.$k w]
  for {set j 0} {$j < $n} {incr j} { puts $out [expr {$mode eq "identity" ? $j : $j % $k}] }
  close $out
}
# The script ends with "exit"; the status of a run that got that far is the fake's to give.
rename exit script_exit
proc exit {args} {}
source [lindex $argv 0]
