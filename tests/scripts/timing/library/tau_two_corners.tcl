# Two corners of the TAU 2015 c17 libraries; save_lib refuses a corner the library lacks.
load_lib {{tests/data/tau2015/c17_Early.lib} {tests/data/tau2015/c17_Late.lib}} -errors
save_lib $env(TALVO_TEST_TMP)/late.lib -corner 1
if {![catch {save_lib $env(TALVO_TEST_TMP)/x.lib -corner 3}]} { error "corner 3 accepted" }
# A second load without clearing is refused and changes nothing.
if {![catch {load_lib {{tests/data/tau2015/c17_Early.lib}}}]} { error "second load accepted" }
list_library_corners
