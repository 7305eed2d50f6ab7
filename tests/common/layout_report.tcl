# The placed design as the program reports it, for a comparison with what a layout viewer reads
# from the DEF the program wrote (tests/tools/klayout_def_compare.py). Written from the program's
# own commands: report_design (die, placed count), default_layers_info (the pin layers and pin
# sizes of each side), save_components_placement with save_components_DEF_mapping (every cell's
# corner and orientation under its DEF name) and save_io_placement (every pin's point and side).
#   layout_report <file>
# writes, one line each, in microns:
#   die <width> <height>
#   placed <count>
#   side <West|South|East|North> <layer> <pin width> <pin depth>
#   comp <DEF name> <orientation> <x> <y>
#   pin <DEF name> <side> <x> <y>
proc layout_report {file} {
  set dir [file rootname $file]_report
  file mkdir $dir
  log_output_to_file $dir/report.txt
  report_design
  default_layers_info
  close_log_output_file
  save_components_placement $dir/components.tcl
  save_components_DEF_mapping $dir/def_names.txt
  save_io_placement $dir/io.tcl

  set text [layout_report_read $dir/report.txt]
  set lines {}
  if {![regexp {Die Width, Height: ([0-9.]+), ([0-9.]+)} $text -> w h]} { error "no die size in $dir/report.txt" }
  lappend lines "die $w $h"
  if {![regexp {([0-9]+) Placed Components} $text -> placed]} { error "no placed count in $dir/report.txt" }
  lappend lines "placed $placed"
  foreach {pattern sides} {
    {Horizontal Pin Layer (\S+), .*\n.*Vertical Sides \(W, E\) Pin Width, Height = \(([0-9.]+), ([0-9.]+)\)} {West East}
    {Vertical Pin Layer (\S+), .*\n.*Horizontal Sides \(S, N\) Pin Width, Height = \(([0-9.]+), ([0-9.]+)\)} {South North}
  } {
    if {![regexp $pattern $text -> layer width depth]} { error "no pin layer in $dir/report.txt" }
    foreach s $sides { lappend lines "side $s $layer $width $depth" }
  }

  foreach line [split [layout_report_read $dir/def_names.txt] \n] {
    if {$line eq "" || [string index $line 0] eq "#"} continue
    set defname([lindex $line 0]) [lindex $line 1]
  }
  foreach line [split [layout_report_read $dir/components.tcl] \n] {
    if {[lindex $line 0] ne "set_component_location"} continue
    lassign [lindex $line 2] x y
    set key [lindex $line 5]
    lappend lines [format "comp %s %s %.4f %.4f" $defname($key) [lindex $line 4] $x $y]
  }
  # The side follows each pin's line as a comment; the Tcl name of a bus bit is the DEF's.
  foreach line [split [layout_report_read $dir/io.tcl] \n] {
    if {[lindex $line 0] eq "set_port_location"} {
      lassign [lindex $line 2] x y
      set port [lindex $line 3]
    } elseif {[regexp {^# Side: (\w+),} $line -> side]} {
      lappend lines [format "pin %s %s %.4f %.4f" $port $side $x $y]
    }
  }
  set fh [open $file w]
  puts $fh [join $lines \n]
  close $fh
}

proc layout_report_read {file} {
  set fh [open $file]
  set text [read $fh]
  close $fh
  return $text
}
