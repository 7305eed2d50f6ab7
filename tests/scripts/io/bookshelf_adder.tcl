# The Bookshelf files of the placed adder, checked against the DEF it was read from by a reading
# of their own: node, terminal, net and pin counts, and every placement.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set def tests/data/def/adder_qflow.def
load_lef tests/data/osu/osu018_stdcells.lef
load_def $def
catch {save_bookshelf $tmp/out/adder}
# A directory that does not exist: no file set, a Tcl error, no completion line.
if {![catch {save_bookshelf $tmp/missing/adder}]} { error "save_bookshelf into a missing directory succeeded" }
file mkdir $tmp/out
catch {save_bookshelf $tmp/out/adder}

proc lines {file} { return [split [read_text $file] \n] }

# What the DEF says: component positions (database units from the die origin), pins and nets.
set ox 0; set oy 0
set components {}
set nets 0; set pins 0; set inNets 0
foreach line [lines $def] {
  if {[regexp {^DIEAREA \( (-?\d+) (-?\d+) \)} $line -> ox oy]} continue
  if {[regexp {^- (\S+) (\S+) \+ PLACED \( (-?\d+) (-?\d+) \) (\S+) ;} $line -> name cell x y o]} {
    dict set components $name [list [expr {$x - $ox}] [expr {$y - $oy}] $o]
  }
  if {[string match "NETS *" $line]} { set inNets 1; continue }
  if {[string match "END NETS*" $line]} { set inNets 0 }
  if {$inNets} {
    if {[string match "- *" $line]} { incr nets }
    incr pins [regexp -all {\( \S+ \S+ \)} $line]
  }
}
set ports [llength [lsearch -all [lines $def] "- * + NET *"]]

foreach {key want} [list NumNodes [expr {[dict size $components] + $ports}] NumTerminals $ports] {
  set hit [lsearch -inline [lines $tmp/out/adder.nodes] "$key :*"]
  if {[lindex $hit 2] != $want} { error "$key is '$hit', expected $want" }
}
foreach {key want} [list NumNets $nets NumPins $pins] {
  set hit [lsearch -inline [lines $tmp/out/adder.nets] "$key :*"]
  if {[lindex $hit 2] != $want} { error "$key is '$hit', expected $want" }
}
set seen 0
foreach line [lines $tmp/out/adder.pl] {
  if {![regexp {^(\S+) (-?\d+) (-?\d+) : (\S+)$} $line -> name x y o]} continue
  if {![dict exists $components $name]} continue
  if {[dict get $components $name] ne [list $x $y $o]} {
    error "$name placed at $x $y $o, the DEF says [dict get $components $name]"
  }
  incr seen
}
if {$seen != [dict size $components]} { error "$seen of [dict size $components] components in the .pl file" }
set aux [lindex [lines $tmp/out/adder.aux] 9]
if {$aux ne "RowBasedPlacement : $tmp/out/adder.nodes $tmp/out/adder.nets $tmp/out/adder.wts $tmp/out/adder.pl $tmp/out/adder.scl"} {
  error "aux line: $aux"
}
puts "bookshelf checked: $seen components, $ports terminals, $nets nets, $pins pins"
