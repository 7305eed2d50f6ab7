# The site of the core rows when no site is named by hand: the LEF's site of CLASS CORE that most
# of its core cells (MACRO CLASS CORE, any subclass) name, never a pad or corner site; a named
# site that exists is kept, a pad site included when the user names it. A LEF with no core site
# loads with a warning, and the floorplan refuses. Each case runs in a fresh process, since a
# fallback leaves its site name behind for the next load.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)

# sites: {name class width height} (class "" writes no CLASS); macros: {name class site}
# (site "" writes no SITE), each 20 x 20 um with pins A and Y.
proc lef_text {sites macros} {
  set t "VERSION 5.4 ;\nUNITS\n  DATABASE MICRONS 1000 ;\nEND UNITS\n"
  append t "LAYER metal1\n  TYPE ROUTING ;\n  DIRECTION HORIZONTAL ;\n  PITCH 1.0 ;\n  WIDTH 0.3 ;\nEND metal1\n"
  foreach s $sites {
    lassign $s name class w h
    append t "SITE $name\n"
    if {$class ne ""} { append t "  CLASS $class ;\n" }
    append t "  SYMMETRY Y ;\n  SIZE $w BY $h ;\nEND $name\n"
  }
  foreach m $macros {
    lassign $m name class site
    append t "MACRO $name\n  CLASS $class ;\n  ORIGIN 0 0 ;\n  SIZE 20 BY 20 ;\n  SYMMETRY X Y ;\n"
    if {$site ne ""} { append t "  SITE $site ;\n" }
    foreach {pin dir y} {A INPUT 2 Y OUTPUT 6} {
      append t "  PIN $pin\n    DIRECTION $dir ;\n    PORT\n      LAYER metal1 ;\n"
      append t "        RECT 0.5 $y 1.0 [expr {$y + 1}] ;\n    END\n  END $pin\n"
    }
    append t "END $name\n"
  }
  return "${t}END LIBRARY\n"
}

set fh [open $tmp/two.v w]
puts $fh "module two (a, y);\n  input a;\n  output y;\n  wire n;\n  INVX1 u1 (.A(a), .Y(n));\n  INVX1 u2 (.A(n), .Y(y));\nendmodule"
close $fh

# The OSU 0.35 um library's shape: a 300 x 300 um corner site first, a pad site, then the core site.
set osu {{corner PAD 300 300} {IO PAD 90 300} {core CORE 1.6 20}}
set osucells {{INVX1 CORE core} {NAND2X1 CORE core} {PADFC {ENDCAP TOPLEFT} corner} {PADINC PAD IO}}

# name, sites, macros, the site named by hand ("" for none), the site expected (refused: none)
set cases [list \
  [list "named site present, other core sites more used" \
     {{pad PAD 30 30} {CORE CORE 1 10} {wide CORE 2 10}} \
     {{INVX1 CORE wide} {NAND2X1 CORE wide}} "" CORE] \
  [list "named site missing, pad sites first" $osu $osucells "" core] \
  [list "several core sites: the one most core cells name, subclasses counted, pad cells not" \
     {{pad PAD 30 30} {tall CORE 1 20} {std CORE 1 10}} \
     {{INVX1 CORE std} {FILL {CORE SPACER} std} {TALL1 CORE tall} {P1 PAD tall} {P2 PAD tall}} "" std] \
  [list "core sites that no cell names: the first core site" \
     {{pad PAD 30 30} {first CORE 1 10} {second CORE 1 5}} {{INVX1 CORE ""}} "" first] \
  [list "the class written in lower case" \
     {{io PAD 30 30} {FreePDK45_38x28_10R_NP_162NW_34O core 0.19 1.4}} {{INVX1 CORE ""}} "" \
     FreePDK45_38x28_10R_NP_162NW_34O] \
  [list "a pad site named by hand is the user's choice" $osu $osucells IO IO] \
  [list "no core site: refused" {{corner PAD 300 300} {IO PAD 90 300}} \
     {{INVX1 CORE IO} {PADINC PAD IO}} "" refused] \
  [list "a site without a class is no core site" {{plain "" 1 10}} {{INVX1 CORE plain}} "" refused] \
]

set n 0
foreach c $cases {
  lassign $c name sites macros named want
  incr n
  set fh [open $tmp/case$n.lef w]
  puts -nonewline $fh [lef_text $sites $macros]
  close $fh
  set fh [open $tmp/case$n.tcl w]
  puts $fh "load_lef $tmp/case$n.lef"
  if {$named ne ""} { puts $fh "set_lefsitename $named" }
  puts $fh "load_verilog $tmp/two.v"
  puts $fh "if {\[catch {initialise_floorplan -corewidth 600 -coreheight 600}\]} { puts FLOORPLAN-REFUSED } else { default_site_info }"
  puts $fh exit
  close $fh
  set log [exec [talvo_binary] -no_gui -qamode -f $tmp/case$n.tcl < /dev/null 2>@1]
  set log [regsub -all {\x1b\[[0-9;]*m} $log ""]
  if {$want eq "refused"} {
    foreach part {"WARNING: No Site of CLASS CORE Declared. Cannot Set Placement Site!"
                  "ERROR: No Site of CLASS CORE Declared. Cannot Identify Valid Placement Site!"
                  FLOORPLAN-REFUSED} {
      if {[string first $part $log] < 0} { error "$name: missing \"$part\" in:\n$log" }
    }
    # The netlist itself loads: the refusal is the floorplan's, not the load's.
    if {[regexp {ERROR: No Sites Declared} $log]} { error "$name: the load was refused:\n$log" }
    if {[regexp {LEF Placement Selected Site} $log]} { error "$name: a floorplan was made:\n$log" }
  } else {
    foreach part [list "LEF Placement Selected Site: $want (" "INFO: Default LEF Site is $want ("] {
      if {[string first $part $log] < 0} { error "$name: missing \"$part\" in:\n$log" }
    }
    if {[string first FLOORPLAN-REFUSED $log] >= 0} { error "$name: refused:\n$log" }
  }
  puts "case $n ($name): $want"
}
exit
