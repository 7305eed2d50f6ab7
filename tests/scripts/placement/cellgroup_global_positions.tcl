# A clustered global placement straight after the groups are extracted (no initial cluster
# placement before it) leaves every cell at a position: the grouped cells where their cluster's
# block stands, inside the core, the other cells where the run put them. Legalised, the design
# is legal by the independent checker with every cell placed, the program's own check agrees,
# and the wirelength it reports spans every cell. On the register bank (OSU, flat) and on a
# netlist holding two copies of it as submodules.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set lef tests/data/osu/osu018_stdcells.lef

# Two uniquified copies of the register bank under one top module.
proc write_pair {file} {
  set bank [read_text tests/data/cellgroups/regbank.v]
  set inputs {clk s0 s1}
  set outputs {}
  for {set i 0} {$i < 8} {incr i} {
    lappend inputs d$i
    lappend outputs a$i b$i
  }
  set top "module pair([join [concat $inputs $outputs] {, }]);\n"
  append top "  input [join $inputs {, }];\n  output [join $outputs {, }];\n"
  foreach {instance module o} {ua bank_a a ub bank_b b} {
    set connections [list .clk(clk) {.\sel[0] (s0)} {.\sel[1] (s1)}]
    for {set i 0} {$i < 8} {incr i} {
      lappend connections ".\\din\[$i\] (d$i)" ".\\dout\[$i\] ($o$i)"
    }
    append top "  $module $instance ([join $connections {, }]);\n"
  }
  append top "endmodule\n"
  set f [open $file w]
  puts $f [string map {"module regbank(" "module bank_a("} $bank]
  puts $f [string map {"module regbank(" "module bank_b("} $bank]
  puts $f $top
  close $f
}
write_pair $tmp/pair.v

# The positions of a DEF's components by name: {x y} in DEF units.
proc def_positions {def} {
  set at {}
  foreach {- name x y} [regexp -all -inline -line {^- (\S+) \S+ \s*\+ (?:PLACED|FIXED) \( (-?\d+) (-?\d+) \)} \
                         [def_components $def]] {
    dict set at $name [list $x $y]
  }
  return $at
}

# The DEF name of a group member: its name without the top module's prefix.
proc def_name {member design} {
  return [expr {[string match $design/* $member] ? [string range $member [string length $design/] end] : $member}]
}

# Each cluster (a level-0 group with the groups grown from it) stands as one rigid arrangement,
# by the independent checker: every group an array of its cluster's R, C and strides, no two of
# its cells overlapping (the checker is given each group's origin where its first member stands:
# a cluster taller or wider than its level-0 array is centred on it); and the arrangement covers
# the origin the run gave the level-0 group. `rename` maps the groups' module names to the DEF's
# instance names.
proc check_arrays {name def rename} {
  global lef tmp
  save_cellgroups $tmp/$name.groups.tcl
  save_cellgroups_parameters $tmp/$name.parameters.tcl
  set text [read_text $def]
  regexp {UNITS DISTANCE MICRONS (\d+)} $text -> units
  set rowsy {}
  foreach {- y} [regexp -all -inline -line {^ROW \S+ \S+ -?\d+ (-?\d+)} $text] { lappend rowsy $y }
  set rowsy [lsort -integer -unique $rowsy]
  set sh [expr {double([lindex $rowsy 1] - [lindex $rowsy 0]) / $units}]
  set header {}
  set lines {}
  foreach line [split [string map $rename [read_text $tmp/$name.groups.tcl]] "\n"] {
    if {[string match "#*" $line]} { lappend header $line }
    if {[lindex $line 0] eq "create_cellgroup"} { lappend lines $line }
  }
  regexp {Core X, Y Offsets: ([-0-9.]+), ([-0-9.]+)} [join $header "\n"] -> bx by
  regexp {# Design: (\S+)} [join $header "\n"] -> design
  set at [def_positions $def]
  foreach line $lines {
    set key [lindex $line [expr {[lsearch $line -module] + 1}]],[lindex $line [expr {[lsearch $line -groupid] + 1}]]
    set p [lsearch $line -parentgroupid]
    set parent($key) [expr {$p < 0 ? "" : "[lindex [split $key ,] 0],[lindex $line [expr {$p + 1}]]"}]
    set corner($key) [dict get $at [def_name [lindex [lindex $line end] 0] $design]]
    set group($key) $line
    set groupname($key) [lindex $line [expr {[lsearch $line -groupname] + 1}]]
  }
  foreach line [split [string map $rename [read_text $tmp/$name.parameters.tcl]] "\n"] {
    if {[lindex $line 0] eq "set_group_parameters"} {
      set parameters([lindex $line [expr {[lsearch $line -groupname] + 1}]]) $line
    }
  }
  set clusters 0
  foreach key [array names group] {
    if {$parent($key) ne ""} continue
    set cluster {}
    foreach other [array names group] {
      set root $other
      while {$parent($root) ne ""} { set root $parent($root) }
      if {$root eq $key} { lappend cluster $other }
    }
    set f [open $tmp/cluster.tcl w]
    puts $f [join $header "\n"]
    foreach g $cluster { puts $f $group($g) }
    close $f
    set f [open $tmp/cluster.parameters w]
    foreach g $cluster {
      lassign $corner($g) x y
      set line $parameters($groupname($g))
      set o [expr {[lsearch $line -origin] + 1}]
      puts $f [lreplace $line $o $o [list [expr {double($x) / $units - $bx}] \
                                          [expr {round((double($y) / $units - $by) / $sh)}]]]
    }
    close $f
    exec python3 tests/tools/check_cluster_arrays.py --lef $lef --groups $tmp/cluster.tcl \
      --parameters $tmp/cluster.parameters $def
    # The level-0 group's origin lies inside the arrangement's extent (its cells' corners).
    set line $parameters($groupname($key))
    lassign [lindex $line [expr {[lsearch $line -origin] + 1}]] ox orow
    set ox [expr {($bx + $ox) * $units}]
    set oy [expr {($by + $orow * $sh) * $units}]
    set xs {}
    set ys {}
    foreach g $cluster {
      foreach m [lindex $group($g) end] {
        lassign [dict get $at [def_name $m $design]] x y
        lappend xs $x
        lappend ys $y
      }
    }
    set xs [lsort -integer $xs]
    set ys [lsort -integer $ys]
    set slack [expr {$sh * $units}]
    if {$ox < [lindex $xs 0] - $slack || $ox > [lindex $xs end] + $slack ||
        $oy < [lindex $ys 0] - $slack || $oy > [lindex $ys end] + $slack} {
      error "$name: cluster $groupname($key) stands away from its origin ($ox, $oy): x $xs, y $ys"
    }
    incr clusters
  }
  return "$clusters clusters"
}

# The checker's verdict on a DEF: its cell count, violations and the lines naming them.
proc checked {def} {
  global lef
  set out [exec python3 tests/tools/check_legal_placement.py --lef $lef $def]
  regexp {cells: (\d+)} $out -> cells
  regexp {violations: (\d+)} $out -> violations
  return [list $cells $violations $out]
}

load_lef $lef
foreach {name netlist cells rename} [list regbank tests/data/cellgroups/regbank.v 98 {} \
                                        pair $tmp/pair.v 196 {bank_a/ ua/ bank_b/ ub/}] {
  clear_design_data
  load_verilog $netlist
  initialise_floorplan -utilisation 70 -aspectratio 1
  io_place
  extract_cellgroups -ffname DFF
  global_place_cellgroups -solver 4 -gradient 3

  # After the global placement: no cell without a position, each inside the core.
  save_def -nets $tmp/$name.global.def
  set text [def_components $tmp/$name.global.def]
  expect_equal "$name: components" [regexp -all -line {^- } $text] $cells
  expect_equal "$name: cells without a position" [regexp -all -line {^- \S+ \S+ ;$} $text] 0
  set def [read_text $tmp/$name.global.def]
  regexp {UNITS DISTANCE MICRONS (\d+)} $def -> units
  foreach {var corner} {x0 LL_X x1 UR_X y0 LL_Y y1 UR_Y} {
    regexp "FE_CORE_BOX_$corner REAL (\[0-9.\]+)" $def -> $var
  }
  foreach {- x y} [regexp -all -inline {PLACED \( (-?\d+) (-?\d+) \)} $text] {
    set x [expr {double($x) / $units}]
    set y [expr {double($y) / $units}]
    if {$x < $x0 - 1e-6 || $x > $x1 + 1e-6 || $y < $y0 - 1e-6 || $y > $y1 + 1e-6} {
      error "$name: a cell at ($x, $y), outside the core ($x0, $y0) ($x1, $y1)"
    }
  }
  set arrays [check_arrays $name $tmp/$name.global.def $rename]

  set out [output_of { legalise_components -order 0 -blockagesmethod 0 }]
  expect_in $out "INFO: Total Legal Components: $cells"
  if {[string first "NOT Placed" $out] >= 0} { error "$name: the legaliser found unplaced cells\n$out" }
  set legal [output_of { set verdict [check_placement_is_legal] }]
  expect_equal "$name: check_placement_is_legal" $verdict 1
  set out [output_of { report_placement_HPWL }]
  if {[string first "NOT Placed" $out] >= 0} { error "$name: the wirelength leaves cells out\n$out" }
  save_def -nets $tmp/$name.legal.def
  lassign [checked $tmp/$name.legal.def] n violations report
  expect_equal "$name: checked cells" $n $cells
  if {$violations != 0} { error "$name: the legalised DEF is not legal\n$report" }
  puts "$name: $cells cells placed ($arrays), legal"
}
