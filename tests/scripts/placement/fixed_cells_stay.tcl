# Cells fixed by hand before any placement stay exactly where they were fixed, and stay fixed,
# through every step of every flow: global placement (flat, threaded, timing-driven, clustered,
# multi-level), each legaliser and detailed placement. On the register bank at a 90 % core, two
# cells are fixed where legalisation would rather have them elsewhere and one row is filled edge
# to edge with fixed cells (nothing may slide them apart). After each step the DEF must give every
# fixed cell as FIXED at its own corner; at the end the program's own legality check passes and
# the final DEF is legal by the independent checker.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set bin [file readlink /proc/self/exe]
set lef tests/data/osu/osu018_stdcells.lef

# The flows: a name and the steps run after the cells are fixed (a DEF is saved after each).
set dp {set_detail_place_density_bins_constraints -horizontal 4 -vertical 4 -target 1.0
detail_place -optmode 0}
set flows [list \
  flat [list "global_place -solver 2 -gradient 3" "legalise_components -order 0 -blockagesmethod 0" $dp] \
  "threaded, one order, SRR" [list "global_place_MT -solver 2 -gradient 3" \
                                "legalise_components -order 1 -blockagesmethod 1" $dp] \
  "openMP, centre-outwards" [list "global_place_openMP_MT -solver 2 -gradient 3" \
                               "legalise_components -order 3 -blockagesmethod 0" $dp] \
  "wirelength only, MRHC" [list "minimise_WL_B2B -solver 2" "legalise_MRHC_components -order 0" \
                             "legalise_components -order 0 -blockagesmethod 1" $dp] \
  "timing-driven" [list "global_place -solver 2 -gradient 3 -timing_driven" \
                     "legalise_components -order 0 -blockagesmethod 0 -timingdriven longest" \
                     "set_detail_place_density_bins_constraints -horizontal 4 -vertical 4 -target 1.0
detail_place -optmode 1"] \
  "timing-driven global" [list "global_timing_driven_place -solver 2 -gradient 3 -iterations 12" \
                            "legalise_components -order 2 -blockagesmethod 0" $dp] \
  clustered [list "extract_cellgroups -ffname DFF
global_place_cellgroups -solver 4 -gradient 3" "legalise_cellgroups -order 0" \
                 "legalise_components -order 0 -blockagesmethod 0" $dp] \
  "multi-level" [list "create_random_mlclusters 8
global_mlplace -solver 4 -gradient 3 -iterations 20" "legalise_components -order 0 -blockagesmethod 0" $dp] \
  "multi-level, timing-driven" [list "create_random_mlclusters 8
global_timing_driven_mlplace -solver 4 -gradient 3 -iterations 20" \
                                  "legalise_components -order 0 -blockagesmethod 0" $dp] \
]

# The set-up of every flow: the design, its timing, the core and pins; two cells fixed where the
# placers pull them away, and row 3 filled from its left end to its right with fixed cells (the
# gates taken in name order, each that still fits; the flip-flops stay movable). Prints one FIXEDAT line per fixed cell.
set setup "
source tests/common/script_helpers.tcl
load_lef $lef
load_lib {{tests/data/osu/osu018_stdcells.lib}}
load_verilog tests/data/cellgroups/regbank.v
create_clock clk -period 2 -name clk
set_input_delay 0 -clock clk \[all_inputs\]
set_output_delay 0 -clock clk \[all_outputs\]
initialise_floorplan -utilisation 90 -aspectratio 1
io_place
set fixed {{regbank/_067_ 10.4 10} {regbank/_066_ 20 20}}
set row {}
set spare {}
set x 0
foreach c \[lsort \[get_components\]\] {
  if {\$c in {regbank/_067_ regbank/_066_} || \[string match *_reg \$c\]} continue
  regexp {Width = (\[0-9.\]+)um} \[output_of \[list list_component \$c\]\] -> w
  if {\$x + \$w > 77.6 + 1e-6} { lappend spare \$c \$w; continue }
  lappend row \$c \$w
  set x \[expr {\$x + \$w}\]
}
# A gap left at the end: one of the row's cells swapped for a spare one as much wider.
set gap \[expr {77.6 - \$x}\]
if {\$gap > 1e-6} {
  set swapped 0
  foreach {c w} \$row {
    foreach {s sw} \$spare {
      if {abs(\$sw - \$w - \$gap) > 1e-6} continue
      set i \[lsearch -exact \$row \$c\]
      set row \[lreplace \$row \$i \[expr {\$i + 1}\] \$s \$sw\]
      set swapped 1
      break
    }
    if {\$swapped} break
  }
  if {!\$swapped} { error \"row 3 cannot be filled: \$x \" }
}
set x 0
foreach {c w} \$row {
  lappend fixed \[list \$c \$x 30\]
  set x \[expr {\$x + \$w}\]
}
if {abs(\$x - 77.6) > 1e-6} { error \"row 3 not full: \$x\" }
foreach f \$fixed {
  lassign \$f c fx fy
  set_component_fixed_constraint -coordinate \[list \$fx \$fy\] \$c
  puts \"FIXEDAT \$c \$fx \$fy\"
}
"

# The FIXED and PLACED corners of a DEF's components, in microns, by instance name.
proc def_corners {def} {
  set text [read_text $def]
  regexp {UNITS DISTANCE MICRONS (\d+)} $text -> units
  set out {}
  foreach {- name kind x y} [regexp -all -inline {\n- (\S+) \S+ \n  \+ (PLACED|FIXED) \( (-?\d+) (-?\d+) \)} $text] {
    dict set out $name [list $kind [expr {double($x) / $units}] [expr {double($y) / $units}]]
  }
  return $out
}

set n 0
foreach {flow steps} $flows {
  set dir $tmp/flow[incr n]
  file mkdir $dir
  set script "set_tempoutputdirectory $dir/\n$setup"
  set k 0
  foreach step $steps { append script "$step\nsave_def $dir/step[incr k].def\n" }
  append script "check_placement_is_legal\nsave_def -nets $dir/final.def\n"
  set f [open $dir/flow.tcl w]
  puts $f $script
  close $f
  set ::env(TALVO_TEST_SEED) 1
  if {[catch {exec $bin -no_gui -qamode -f $dir/flow.tcl < /dev/null 2>@1} out]} {
    error "$flow: the flow failed:\n[string range $out end-3000 end]"
  }
  set fixed {}
  foreach {- c x y} [regexp -all -inline -line {^FIXEDAT (\S+) (\S+) (\S+)$} $out] { lappend fixed $c $x $y }
  if {[llength $fixed] < 3 * 10} { error "$flow: [expr {[llength $fixed] / 3}] cells fixed" }
  for {set s 1} {$s <= [llength $steps]} {incr s} {
    set corners [def_corners $dir/step$s.def]
    foreach {c x y} $fixed {
      set name [string range $c [expr {[string first / $c] + 1}] end]
      set got [dict get $corners $name]
      if {[lindex $got 0] ne "FIXED" || abs([lindex $got 1] - $x) > 1e-6 || abs([lindex $got 2] - $y) > 1e-6} {
        error "$flow, after \"[lindex [split [lindex $steps [expr {$s - 1}]] \n] end]\": $c fixed at ($x, $y) is $got"
      }
    }
  }
  if {[string first "INFO: Current Placement is legal." $out] < 0} {
    error "$flow: the legality check did not pass:\n[string range $out end-3000 end]"
  }
  set legal [exec python3 tests/tools/check_legal_placement.py --lef $lef $dir/final.def]
  if {![regexp {violations: 0\n} $legal]} { error "$flow: the final placement is not legal:\n$legal" }
  puts "$flow: [expr {[llength $fixed] / 3}] fixed cells stayed, legal"
}
