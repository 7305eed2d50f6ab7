# A port of a submodule, by the instance's name (top/u/a) or the module's (logic_block/y), is no
# node of the timing graph: the pin getters give the values of the net it stands on, those of
# the net's driver, instead of the table's unset entry (the largest double).
source tests/common/script_helpers.tcl
load_lib {{tests/data/osu/osu018_stdcells.lib}}
load_verilog tests/data/verilog/hier_registered_osu018.v
create_clock clk -period 1 -name clk
full_timing
# {port, the driver of its net}: an input driven from the top, outputs driven inside.
foreach case {
  {top/u/a top/r0/Q} {logic_block/a top/r0/Q} {top/u/y logic_block/l0/Y} {logic_block/y logic_block/l0/Y}
  {top/u/z logic_block/l1/Y}
} {
  lassign $case port driver
  foreach side {-longest -shortest} {
    foreach getter {get_pin_slack get_pin_AT get_pin_RAT get_pin_transition} {
      foreach which {-rise -fall -min} {
        expect_equal "$getter $port $side $which" [$getter $port $side $which] [$getter $driver $side $which]
      }
    }
  }
}
# The port's slack is that of the pin its net drives, at the top (g4/A, r4/D) as inside.
expect_equal "top/u/y slack" [get_pin_slack top/u/y -longest -min] [get_pin_slack top/g4/A -longest -min]
expect_equal "top/u/z slack" [get_pin_slack top/u/z -longest -min] [get_pin_slack top/r4/D -longest -min]
if {[get_pin_slack top/u/a -longest -min] > 1e300} { error "top/u/a has no slack" }
puts "submodule ports: ok"
