# A broken file fails its load with the error and the line; the session goes on and loads the next one.
set f [open $env(TALVO_TEST_TMP)/bad.lib w]
puts $f "library (bad) {\n cell (A) { pin (Y) { direction : output; } }\n}\ncell (B) { }"
close $f
if {![catch {load_lib [list [list $env(TALVO_TEST_TMP)/bad.lib]]}]} { error "bad library accepted" }
load_lib {{tests/data/liberty/ccs_small.lib}}
