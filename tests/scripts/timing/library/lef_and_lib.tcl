# A LEF load after a timing library loaded without LEF drops that library first: when the LEF
# load fails, no library is left and nothing is reloaded; when it succeeds, the library is
# read again onto the LEF cells.
load_lib {{tests/data/osu/osu018_stdcells.lib}}
if {![catch {load_lef {{tests/data/osu/missing.lef}}}]} { error "missing LEF accepted" }
if {![catch {save_lib $env(TALVO_TEST_TMP)/gone.lib -corner 0}]} { error "library kept after a failed LEF load" }
load_lib {{tests/data/osu/osu018_stdcells.lib}}
load_lef [list [list tests/data/osu/osu018_stdcells.lef]]
list_library_corners
save_lib $env(TALVO_TEST_TMP)/after_lef.lib -corner 0
clear_lib_data
load_lib {{tests/data/osu/osu018_stdcells.lib}}
