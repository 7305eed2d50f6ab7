# The interpreter has the standard script library, as tclsh has: clock, package, parray and the
# auto-loader are procedures of it.
source tests/common/script_helpers.tcl

expect_equal "clock format" [clock format 0 -format %Y-%m-%d -gmt 1] 1970-01-01
expect_equal "clock scan" [clock scan 1970-01-02 -format %Y-%m-%d -gmt 1] 86400
expect_equal "package require" [package require msgcat] [package provide msgcat]
expect_equal "info library" [file exists [file join [info library] init.tcl]] 1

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
