# Demo flow on a small real design: the EPFL adder synthesised to the OSU 0.18 um cells.
# The technology files come with the Debian package qflow-tech-osu018 (installed by scripts/setup).
set tech /usr/share/qflow/tech/osu018
load_lef $tech/osu018_stdcells.lef
list_library_info
list_sites
set_lefsitename core
default_site_info
exit
