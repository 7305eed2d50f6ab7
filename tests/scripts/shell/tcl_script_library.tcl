# The interpreter has the standard script library, as tclsh has: clock, package, parray and the
# auto-loader are procedures of it.
source tests/common/script_helpers.tcl

expect_equal "clock format" [clock format 0 -format %Y-%m-%d -gmt 1] 1970-01-01
expect_equal "clock scan" [clock scan 1970-01-02 -format %Y-%m-%d -gmt 1] 86400
expect_equal "package require" [package require msgcat] [package provide msgcat]
expect_equal "info library" [file exists [file join [info library] init.tcl]] 1
# The running binary, not the folder it was started in: a script may start it again.
expect_equal "info nameofexecutable" [info nameofexecutable] [file readlink /proc/self/exe]

array set sizes {adder 710 sqrt 16760}
set printed [output_of {parray sizes}]
expect_in $printed "sizes(adder) = 710"
expect_in $printed "sizes(sqrt)  = 16760"

# A procedure of the library defined on first use by the auto-loader.
catch {rename ::parray {}}
expect_equal "parray gone" [info procs ::parray] ""
expect_equal "auto_load" [auto_load parray] 1
expect_equal "parray back" [info procs parray] parray
puts "script library: ok"

# An unknown name: the library's handler loads what it can (a procedure it auto-loads is found
# through the unknown handler too); a name that is this program's command spelt the American way
# is answered with the command's spelling, and never run for it.
catch {rename ::parray {}}
set printed [output_of {parray sizes}]
expect_in $printed "sizes(adder) = 710"
foreach {typed spelt} {
  legalize_components legalise_components
  initialize_floorplan initialise_floorplan
} {
  expect_equal "$typed answer" [catch {$typed} answer] 1
  expect_equal "$typed" $answer "invalid command name \"$typed\" (the command is spelt \"$spelt\")"
  expect_equal "$typed error code" $::errorCode [list TCL LOOKUP COMMAND $typed]
}
expect_equal "unknown answer" [catch {no_such_command_here} answer] 1
expect_equal "unknown" $answer {invalid command name "no_such_command_here"}
# A procedure the unknown handler defines and runs gives its own result and error.
proc ::auto_index_probe {} { return probed }
set ::auto_index(probe_once) {proc ::probe_once {x} { if {$x} { error "probe failed" }; return "probe $x" }}
expect_equal "auto-loaded result" [probe_once 0] "probe 0"
rename ::probe_once {}
expect_equal "auto-loaded error" [catch {probe_once 1} answer] 1
expect_equal "auto-loaded error message" $answer "probe failed"
puts "unknown commands: ok"
