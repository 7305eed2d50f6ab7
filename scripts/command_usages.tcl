# Prints the usage text of every registered command as the command itself answers it, for
# scripts/make_man_pages.py. Runs from any folder:
#   build/Talvo -no_gui -f scripts/command_usages.tcl
# Each command is called with a switch that no command has: a handler refuses it before doing
# anything and answers with its usage; one that takes a fixed number of words answers a call with
# too many. Output, per call: "@@ <name>", what the command printed, then
# "@@= <status> <result>" with the result's backslashes and line ends escaped, and after a usage
# answer "@@switches <name> <list>": the switches the switch scanner takes from that usage, as
# {name takes_value} pairs. At the end "@@tables" and the rows of the setter and flag commands
# (the types, ranges and values at start of their parameters).

# The program's own commands: the list of names (which includes those replacing Tcl's, like exit)
# and whatever else the interpreter knows beyond a plain Tcl interpreter.
set f [open [file join [file dirname [file normalize [info script]]] .. src shell command_names.inc]]
set commands [lmap quoted [regexp -all -inline {"[^"]+"} [read $f]] {string trim $quoted \"}]
close $f
set plain [interp create]
set builtin [$plain eval {info commands}]
interp delete $plain
foreach c [info commands] {
  if {$c ni $builtin && $c ni $commands} { lappend commands $c }
}
set commands [lsort $commands]

# These hand their words to another program (a pager, a lister): a probe would run it.
set passthrough {ls less more}

proc probe {name words} {
  puts "@@ $name"
  set status [catch {$name {*}$words} result]
  puts "@@= $status [string map [list \\ \\\\ \n \\n] $result]"
  if {[regexp {should be "(.*)"$} $result -> usage] && ($usage eq $name || [string first "$name " $usage] == 0)} {
    puts "@@switches $name [list [::talvo_manual::command_tables -switches [string range $usage [string length $name] end]]]"
  }
  return $result
}

puts "@@commands $commands"
foreach name $commands {
  if {$name in $passthrough} continue
  if {![string match {*should be "*} [probe $name -usage_probe_switch]]} {
    probe $name [lrepeat 40 usage_probe_word]
  }
}
puts "@@tables"
puts -nonewline [::talvo_manual::command_tables]
exit
