# The recommended flow on a LEF that gives its layers no heights (the OSU 0.35 um cells), with no
# pin layers named: the flow takes the LEF's two lowest routing layers by their order (metal1 on
# the West and East sides, metal2 on the South and North), and the pins stand at least those
# layers' pitches apart (2.0 and 1.6 um), not at the default layers' 0.1 um.
source tests/common/script_helpers.tcl
i2c_flow_inputs tests/data/osu/osu035_stdcells.lef
set threads 2
source examples/place_flow.tcl
expect_equal "pin layers" $place_flow(pin_layers) {metal1 metal2}
expect_equal "legal" $place_flow(legal) legal
# The pins of each side, by their place along it (DEF units of 1/1000 um).
set def [read_text $def_out]
set pins [string range $def [string first "\nPINS " $def] [string first "END PINS" $def]]
set west {}
set south {}
foreach {- x y} [regexp -all -inline {PLACED \( (-?[0-9]+) (-?[0-9]+) \)} $pins] {
  if {$x == 0} { lappend west $y }
  if {$y == 0} { lappend south $x }
}
foreach {side along pitch} [list West $west 2000 South $south 1600] {
  if {[llength $along] < 10} { error "$side: [llength $along] pins" }
  set along [lsort -integer $along]
  for {set i 1} {$i < [llength $along]} {incr i} {
    set gap [expr {[lindex $along $i] - [lindex $along [expr {$i - 1}]]}]
    if {$gap < $pitch} { error "$side: pins $gap DEF units apart, below the layer pitch $pitch" }
  }
}
exit
