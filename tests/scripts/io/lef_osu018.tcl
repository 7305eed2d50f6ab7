# The OSU 0.18 um library (Debian package qflow-tech-osu018) has top-level statements such as
# USEMINSPACING PIN OFF ; that hold the word PIN: they are no pins.
load_lef /usr/share/qflow/tech/osu018/osu018_stdcells.lef
list_sites
set_lefsitename core
default_site_info
list_library_cell_info DFFSR
list_library_pinnames
exit
