# Demo flow on a small real design: the EPFL adder synthesised to the OSU 0.18 um cells.
# The technology files come with the Debian package qflow-tech-osu018 (installed by scripts/setup).
set tech /usr/share/qflow/tech/osu018
load_lef $tech/osu018_stdcells.lef
set_lefsitename core
load_lib $tech/osu018_stdcells.lib
list_library_corners
load_verilog examples/adder_osu018.v
report_design
report_area
list_component adder/_0710_
exit
