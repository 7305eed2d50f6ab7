# The level-0 mlobject connections of a real netlist (mem_ctrl on the OSU cells) against the independent checker, which reads only the Verilog and the LEF pin
# directions: every driver-sink cell pair once, weighted by the sink's pins on the driver's
# nets; input ports to their loads, drivers to output ports; the reverse on the predecessor side.
set tmp $env(TALVO_TEST_TMP)
proc unpack {gz name} {
  set in [open $gz rb]
  set path $::tmp/$name
  set out [open $path wb]
  puts -nonewline $out [zlib gunzip [read $in]]
  close $in
  close $out
  return $path
}
proc reports {name} {
  foreach {command file} [list report_mlobjects_CCs $::tmp/$name.succ report_mlobjects_CCsaux $::tmp/$name.pred] {
    log_output_to_file $file
    $command 0
    close_log_output_file
  }
}

set memctrl [unpack tests/data/epfl/mem_ctrl_osu018.v.gz mem_ctrl.v]
load_lef {tests/data/osu/osu018_stdcells.lef}
load_verilog $memctrl
extract_mlobjects_CCs
reports mem_ctrl
puts [exec python3 tests/tools/partition_check.py connections $memctrl --lef tests/data/osu/osu018_stdcells.lef \
          --succ $tmp/mem_ctrl.succ --pred $tmp/mem_ctrl.pred]

