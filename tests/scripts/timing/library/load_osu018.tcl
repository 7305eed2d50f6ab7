# The OSU 0.18 um library loads alone (no LEF) and lists its corner, cells and units.
load_lib {{tests/data/osu/osu018_stdcells.lib}}
list_library_corners
save_lib $env(TALVO_TEST_TMP)/osu018.lib -corner 0 -forcetimeunit -12
clear_lib_data
load_lib [list [list $env(TALVO_TEST_TMP)/osu018.lib]]
