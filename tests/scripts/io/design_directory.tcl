# A design saved as a design directory comes back in a fresh process: the same components at
# the same places, pins, blockages, fixed components, row contents and state, also for names
# that Tcl would read as commands, variables, separators, lists or escapes (a brace and a
# semicolon only in a blockage name: the Verilog reader takes neither in names), and files and
# a directory whose paths hold a blank. Both sessions run as processes of their own and print
# the same listings; a second save of the loaded design writes the same files.
source tests/common/script_helpers.tcl
set tmp "$env(TALVO_TEST_TMP)/work dir"
file mkdir $tmp
set lef [file normalize tests/data/osu/osu018_stdcells.lef]
set lib [file normalize tests/data/osu/osu018_stdcells.lib]
set verilog [file join $tmp {net list$[1].v}]
set v [open $verilog w]
puts $v {module odd (\in[0] , \in[1] , \p$x , data, \q$7 , out);
  input \in[0] ;
  input \in[1] ;
  input \p$x ;
  input [3:0] data;
  output \q$7 ;
  output out;
  wire \w[1]$x ;
  wire n1;
  NAND2X1 \u[3]$x ( .A(\in[0] ), .B(\in[1] ), .Y(\w[1]$x ) );
  NOR2X1 \v$] ( .A(\w[1]$x ), .B(\p$x ), .Y(\q$7 ) );
  AND2X1 plain ( .A(data[3]), .B(data[0]), .Y(n1) );
  INVX1 \a\b ( .A(n1), .Y(out) );
  INVX2 spare ( .A(data[1]), .Y() );
endmodule}
close $v

set nor {odd/\v$]}
set components [list {odd/\u[3]$x} $nor odd/plain {odd/\a\b} odd/spare]
# The listings both sessions print between the markers.
set listing {
  puts "=== LISTING"
  foreach c $components { list_component $c }
  list_fixed_components
  list_placement_blockages
  list_coresides_contents
  list_specialpinnames
  puts "=== END"
}

set build [open $tmp/build.tcl w]
puts $build [list set components $components]
puts $build [list load_lef $lef]
puts $build [list load_lib [list [list $lib]]]
puts $build [list load_verilog $verilog]
puts $build {
set_specialpinnames {SE {S I}}
initialise_floorplan -corewidth 60 -coreheight 40 -dietocoreoffset {4 4}
create_placement_blockage -bbox {40 10 50 30} -name {a[1] $x;b}
create_placement_blockage -bbox {50 30 56 40} -name "\{open"
set_component_fixed_constraint -coordinate {6 15} -orientation FS {odd/\u[3]$x}
set_component_location -coordinate {12.3456789 24.75} -orientation E odd/plain
set_component_location -coordinate {30 14} {odd/\a\b}
set_component_row_location -row 2 -offset 26 {odd/\a\b}
io_place
}
puts $build [list set_component_location -coordinate {20.125 9.5} -orientation FW $nor]
puts $build $listing
puts $build [list save_design [file join $tmp {saved design}]]
puts $build [list save_def -nets [file join $tmp first.def]]
close $build

set load [open $tmp/load.tcl w]
puts $load [list set components $components]
puts $load [list load_design [file join $tmp {saved design}]]
puts $load $listing
puts $load [list save_design [file join $tmp {saved again}]]
puts $load [list save_def -nets [file join $tmp second.def]]
close $load

proc run {script} {
  return [exec [file readlink /proc/self/exe] -no_gui -qamode -f $script < /dev/null 2>@1]
}
proc listing_of {output} {
  regexp {=== LISTING\n(.*)=== END} $output -> body
  return $body
}
proc without_comments {text} {
  set out {}
  foreach line [split $text \n] {
    if {![string match #* $line]} { lappend out $line }
  }
  return [join $out \n]
}

set built [run $tmp/build.tcl]
set loaded [run $tmp/load.tcl]
set a [listing_of $built]
set b [listing_of $loaded]
if {$a ne $b} { error "the listings differ after load_design:\n$a\n---\n$b" }
foreach c $components {
  if {[string first "Component: $c" $a] < 0 && [string first $c $a] < 0} { error "component $c is not listed" }
}
if {![string match "*INFO: Loading Design Complete.*" $loaded]} { error "load_design did not complete" }
puts "SAME LISTINGS"

set saved [lsort [glob -tails -directory [file join $tmp {saved design}] *]]
puts "FILES $saved"
foreach file $saved {
  set first [without_comments [read_text [file join $tmp {saved design} $file]]]
  set again [without_comments [read_text [file join $tmp {saved again} $file]]]
  if {$first ne $again} { error "$file differs after the round trip:\n$first\n---\n$again" }
}
puts "SAME FILES"
if {[without_comments [read_text $tmp/first.def]] ne [without_comments [read_text $tmp/second.def]]} {
  error "the DEF of the loaded design differs"
}
puts "SAME DEF"
puts [string trim [without_comments [read_text [file join $tmp {saved design} state.0]]]]
