# Every command name of the system is registered; unbuilt ones fail loudly.
set f [open src/shell/command_names.inc]
set names [regexp -all -inline {"[^"]+"} [read $f]]
close $f
set registered [info commands]
set missing {}
foreach quoted $names {
  set name [string trim $quoted \"]
  if {[lsearch -exact $registered $name] < 0} { lappend missing $name }
}
puts "names=[llength $names] missing=[llength $missing] $missing"
if {[llength $names] != 1136 || [llength $missing] != 0} { error "registration incomplete" }

# The system's exit replaces Tcl's: `exit` with an argument is a usage error, not a process exit.
if {![catch {exit 3}]} { error "exit 3 accepted" }
puts "done"
