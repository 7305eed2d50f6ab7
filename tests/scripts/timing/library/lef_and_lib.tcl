# A LEF load after a timing library loaded without LEF: when the LEF load fails, the library
# stays as it was; when it succeeds, the library is read again onto the LEF cells.
load_lib {{tests/data/osu/osu018_stdcells.lib}}
if {![catch {load_lef {{tests/data/osu/missing.lef}}}]} { error "missing LEF accepted" }
save_lib $env(TALVO_TEST_TMP)/kept.lib -corner 0
load_lef [list [list tests/data/osu/osu018_stdcells.lef]]
list_library_corners
save_lib $env(TALVO_TEST_TMP)/after_lef.lib -corner 0
clear_lib_data
load_lib {{tests/data/osu/osu018_stdcells.lib}}
