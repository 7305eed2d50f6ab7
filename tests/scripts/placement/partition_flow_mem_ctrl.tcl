# The recommended partitioning flow (examples/partition_flow.tcl) on the EPFL memory controller, run
# from another folder as a user would: k parts that hold every cell once with its area, within
# the flow's balance, the walls left for the caller; and a missing variable named.
set tmp $env(TALVO_TEST_TMP)
set in [open tests/data/epfl/mem_ctrl_osu018.v.gz rb]
set out [open $tmp/mem_ctrl.v wb]
puts -nonewline $out [zlib gunzip [read $in]]
close $in
close $out
set flow [file normalize examples/partition_flow.tcl]
set checker [file normalize tests/tools/partition_check.py]
set lef [file normalize tests/data/osu/osu018_stdcells.lef]
set verilog $tmp/mem_ctrl.v
set threads 2
set here [pwd]
cd $tmp
foreach k {2 4} {
  set partitions $k
  set partitions_out $tmp/p$k.tcl
  source $flow
  # The design is loaded once; the second run partitions it again.
  set lef ""
  set verilog ""
  # Every cell in exactly one part, each part's area the sum of its cells' (the checker's status).
  if {[catch {exec python3 $checker saved $tmp/mem_ctrl.v --lef $here/tests/data/osu/osu018_stdcells.lef \
                  --script $partitions_out} msg]} {
    error "k = $k: the saved mlpartitions are not valid: $msg"
  }
  set fh [open $partitions_out]
  set saved [read $fh]
  close $fh
  if {[llength [regexp -all -inline -line {^create_mlpartition } $saved]] != $k} { error "k = $k: not $k parts" }
  set figures [exec python3 $checker netcut $tmp/mem_ctrl.v --lef $here/tests/data/osu/osu018_stdcells.lef \
                   --script $partitions_out --k $k]
  # Largest over smallest part at most 1.1, so the largest is at most 1.1 times the average.
  if {![regexp {nets (\d+), span (\d+), balance ([0-9.]+), arearatio ([0-9.]+)} $figures -> nets span balance ratio] ||
      $nets == 0 || $span < $nets || $balance > 1.1 || $ratio > 1.1 + 1e-3} {
    error "k = $k: $figures"
  }
  foreach step {clustering partitioning} {
    if {![string is double -strict $partition_flow(wall,$step)] || $partition_flow(wall,$step) < 0} {
      error "k = $k: wall $step $partition_flow(wall,$step)"
    }
  }
  remove_mlpartitions
}
cd $here

unset partitions
if {![catch {source $flow} msg] || $msg ne "partition_flow.tcl: set partitions first"} {
  error "a flow without its partition count went on: $msg"
}
puts "PARTITION FLOW valid"
