# Files in a folder whose name holds blanks and characters that mean something to Tcl lists and
# to a shell: each reader opens the file whether its name is typed as one word or given as the
# element of a list, and save_def writes the file so named (read back by load_def).
source tests/common/script_helpers.tcl
set dir "$env(TALVO_TEST_TMP)/my dir \[a\] \$b 'c'"
file mkdir $dir
foreach {from to} {
  tests/data/osu/osu018_stdcells.lef x.lef tests/data/def/adder_qflow.def x.def
  tests/data/tau2015/c17_Early.lib x.lib tests/data/tau2015/s27.v x.v tests/data/tau2015/s27.spef x.spef
} { file copy $from $dir/$to }

# Each load: what comes before it, the file and the load with the file's name in the place of %s
# (load_lib takes a list of corners, each a list of files).
set loads {
  {{clear_design_data -lef} x.lef {load_lef %s}}
  {{clear_design_data -lef; load_lef tests/data/osu/osu018_stdcells.lef} x.def {load_def %s}}
  {{clear_design_data -lef} x.lib {load_lib %s}}
  {{clear_design_data -lef} x.lib {load_lib [list %s]}}
  {{clear_design_data -lef; load_lib tests/data/tau2015/c17_Early.lib} x.v {load_verilog %s}}
  {{clear_design_data -lef; load_lib tests/data/tau2015/c17_Early.lib; load_verilog tests/data/tau2015/s27.v}
   x.spef {load_spef -longest %s}}
}
foreach c $loads {
  lassign $c before file load
  foreach name [list $dir/$file [list $dir/$file]] {
    eval $before
    set line [string map [list %s [list $name]] $load]
    set log [output_of $line]
    if {[string first ERROR $log] >= 0} { error "$line:\n$log" }
  }
}

# save_def and the file it makes, by both forms of the name.
foreach name [list $dir/out.def [list $dir/out2.def]] {
  clear_design_data -lef
  load_lef tests/data/osu/osu018_stdcells.lef
  load_def tests/data/def/adder_qflow.def
  output_of [list save_def $name]
  set made [expr {[llength $name] == 1 ? [lindex $name 0] : $name}]
  if {![file exists $made]} { error "save_def $name made no file $made: [glob -nocomplain $dir/*]" }
  clear_design_data
  output_of [list load_def $made]
}
