# Wide and narrow cells at 99.9 %: 60 set/reset flip-flops (DFFSR, 22 sites) and 339 inverters
# (2 sites) on 10 rows of 200 sites, from the global placement of the recommended flow. Every
# order of either search leaves some flip-flops over, in rows whose free length is cut into
# pieces narrower than they are; the last pass makes room for them, so that every order gives a
# legal placement (by the program's check and the independent one) of all 399 cells, with two
# cells fixed by hand exactly where they were fixed. Where the cells truly cannot fit, the run
# fails with the figures that say why and moves nothing.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set lef tests/data/osu/osu018_stdcells.lef
set global tests/data/osu/mixed_widths/mixed_widths.global.def
set fixed {mixed_widths/ff10 {70.4 30} mixed_widths/i3_2 {134.4 0}}

load_lef $lef
proc load_global {{withfixed 1}} {
  global global fixed
  clear_design_data
  load_def $global
  set_placementstate 9 {1 0 0 0 0}
  if {$withfixed} { foreach {cell corner} $fixed { set_component_fixed_constraint -coordinate $corner $cell } }
}

proc check_legal {what def} {
  global lef global
  set out [exec python3 tests/tools/check_legal_placement.py --lef $lef $def --reference $global]
  if {![string match "*cells: 397*" $out] || ![string match "*violations: 0*" $out]} { error "$what: $out" }
  # The fixed cells where they were fixed (DEF units of 1000 per micron).
  foreach {cell x y} {ff10 70400 30000 i3_2 134400 0} {
    if {![regexp "\n- $cell \[A-Z0-9\]+ *\n *\\+ FIXED \\( $x $y \\)" [read_text $def]]} {
      error "$what: $cell is not fixed at ($x $y)"
    }
  }
  regexp {hpwl[^\n]*} $out hpwl
  puts "$what: $hpwl"
}

foreach method {0 1} {
  foreach order {1 2 3 0} {
    load_global
    set log [output_of [list legalise_components -order $order -blockagesmethod $method]]
    expect_in $log "Components without a subrow: room made for them in the rows"
    expect_in $log "INFO: Total Legal Components: 397"
    if {[string match "*ERROR*" $log]} { error "order $order, method $method: a run that placed every cell said ERROR" }
    if {![check_placement_is_legal]} { error "order $order, method $method: not legal" }
    save_def -nets $tmp/legal.def
    check_legal "order $order, method $method" $tmp/legal.def
  }
}
report_design

# Detailed placement takes the placement as it stands.
set_detail_place_density_bins_constraints -horizontal 4 -vertical 4 -target 1.0
detail_place -optmode 0
if {![check_placement_is_legal]} { error "detailed placement: not legal" }
save_def -nets $tmp/detailed.def
check_legal "detailed" $tmp/detailed.def

# Blockages over two of the ten rows: 400 sites fewer than the cells need. Every row cut by
# blockages 16 um apart: no piece of a row is as wide as a flip-flop. Both fail with their
# figures, the placement, the rows and the placement state as they were.
foreach {what bboxes} {
  "too little row length" {{0 80 160 100}}
  "no piece of a row wide enough" {{16 0 17 100} {32 0 33 100} {48 0 49 100} {64 0 65 100} {80 0 81 100}
                                   {96 0 97 100} {112 0 113 100} {128 0 129 100} {144 0 145 100}}
} {
  load_global 0
  foreach b $bboxes { create_placement_blockage -bbox $b }
  save_def $tmp/before.def
  set rows [output_of list_row_contents]
  refused {legalise_components -order 0 -blockagesmethod 0}
  save_def $tmp/after.def
  if {[def_components $tmp/before.def] ne [def_components $tmp/after.def]} { error "$what: a failed run moved cells" }
  if {[output_of list_row_contents] ne $rows} { error "$what: a failed run changed the rows" }
  report_design
}
