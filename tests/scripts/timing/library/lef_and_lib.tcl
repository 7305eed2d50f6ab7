# A timing library loaded without LEF survives a LEF load that fails, and is loaded again
# onto the LEF cells by one that succeeds.
load_lib {{tests/data/osu/osu018_stdcells.lib}}
if {![catch {load_lef {{tests/data/osu/missing.lef}}}]} { error "missing LEF accepted" }
list_library_corners
load_lef [list [list tests/data/osu/osu018_stdcells.lef]]
list_library_corners
save_lib $env(TALVO_TEST_TMP)/after_lef.lib -corner 0
clear_lib_data
load_lib {{tests/data/osu/osu018_stdcells.lib}}
