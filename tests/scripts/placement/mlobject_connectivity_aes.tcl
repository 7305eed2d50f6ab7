# The level-0 mlobject connections of a real netlist (aes_core on Nangate 45) against the independent checker, which reads only the Verilog and the LEF pin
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

set aes [unpack tests/data/tau2015/aes_core.v.gz aes_core.v]
load_lef {tests/data/nangate45/NangateOpenCellLibrary.tech.lef tests/data/nangate45/NangateOpenCellLibrary.macro.mod.lef}
load_verilog $aes
extract_mlobjects_CCs
reports aes_core
puts [exec python3 tests/tools/partition_check.py connections $aes \
          --lef tests/data/nangate45/NangateOpenCellLibrary.macro.mod.lef --succ $tmp/aes_core.succ --pred $tmp/aes_core.pred]

# Switched off: refused, and the graph built before is reported as it was.
set_mlobjectsCCtype -1
if {![catch {extract_mlobjects_CCs}]} { error "a deactivated graph was built" }
set_mlobjectsCCtype 3
report_mlobjects_CCs_stats
if {![catch {report_mlobjects_CCs -1}]} { error "a negative level was taken" }
remove_mlobjectsCCs
# A removed graph has nothing to report: the report fails with its line.
if {![catch {report_mlobjects_CCs 0} message] || $message ne "ERROR: Multi-Level Object CCs do not exist!"} {
  error "a removed graph was reported: $message"
}
