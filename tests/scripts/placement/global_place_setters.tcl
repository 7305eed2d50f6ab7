# Every setter of the movement, quality-control, net-model, solver, timing-driven, filler,
# cluster, congestion, cost-weight and display parameters: a value it takes, one it refuses (the
# refusal line in the .expect, in table order), and the parameter report showing what was kept.
source tests/common/script_helpers.tcl

# command, an accepted value, a refused value
set table {
  set_global_place_targetavgmovetype 0 2
  set_global_place_targetmovesitemultiplier {10 12} {10 0}
  set_global_place_targetmovecoremultiplier {0.5 0.99} {0.5 1.0}
  set_global_place_stricttargetmove 1 -1
  set_global_place_upperboundtype -1 -2
  set_global_place_uppermoveboundsitemultiplier {50 60} {0 60}
  set_global_place_uppermoveboundcoremultiplier {0.3 0.4} {0.3 1}
  set_global_place_uppermoveboundviolationscale 0.8 1
  set_global_place_persistentupperbound 1 2
  set_global_place_persistentupperboundadjustmentscale -0.5 1
  set_global_place_qcstrategy 1 2
  set_global_place_exponentialqcweightbounds {0.5 3} {-1 0.5}
  set_global_place_DHPWLcontrol 0 3
  set_global_place_DHPWLratio 1.5 10.5
  set_global_place_usefanoutinweightmatrix 1 2
  set_global_place_statesmoothing 1 2
  set_global_place_initialstatesmoothingfactor 7 0
  set_global_place_statesmoothingfactorlastiteration 12 0
  set_global_place_qpnetmodel 1 3
  set_global_place_gpnetmodel 3 4
  set_global_place_qpb2biterations 6 0
  set_global_place_b2berrorthresholdmult 0.05 0.049
  set_global_place_b2berrorthresholdcliqueeqmult 1001 1001.5
  set_global_place_useallcliqueedges 1 2
  set_global_place_enableccBBs 1 2
  set_HPWLtype 0 2
  set_GPHPWLtype 1 -1
  set_global_place_nestsolvertype 0 2
  set_global_place_nestmaxiterations 600 0
  set_global_place_nestmaxivariableiterations 40 0
  set_global_place_nestistep 0.5 0
  set_global_place_nesterrorexitcondition 1e-4 0
  set_global_place_neststeplengtherror 0.5 0.49
  set_global_place_nestmaxiterationswhilebestsolutionnotimproving 30 0
  set_global_place_cgsolvertype 2 4
  set_global_place_cgsolverpreconditionertype 1 0
  set_global_place_cgmaxiterations 3000 -5
  set_global_place_cgerrorexitcondition 1e-5 1.5
  set_global_place_cgicholdroptolerance 0.01 0
  set_global_place_tdplacestaiterationinterval 3 0
  set_global_place_tdplacemaxstaiterations 40 41
  set_global_place_tdplacetimingweights {1.0 0.5} {1.5 10}
  set_global_place_tdplaceslacktoweightmaptype 3 4
  set_global_place_tdplacecriticalslackperc 0.95 0.96
  set_global_place_placementfillersiterations 0 -1
  set_global_place_fillerspiralstepmultiplier {4 6} {4 0}
  set_global_place_fillers_initial_placement_strategy 0 2
  set_global_place_incrementalclusters 0 2
  set_global_place_uniquifyclusterccs 0 2
  set_global_place_clusterranges {10 20 0 0} {10 0 0 0}
  set_global_place_densitybinsnum {20 10} {0 10}
  set_global_place_maximumdensityconstraint 0.4 0.39
  set_global_place_congestionnetdirection 1 2
  set_WLweightparam 200 200.5
  set_FIweightparam 0 -0.1
  set_global_place_uiqpiterationinterval 0 2
  set_global_place_uigpiterationinterval 0 2
}
foreach {command good bad} $table {
  $command $good
  refused [list $command $bad]
}

# The other refusals of the rows with several tests, each looking at the values just given.
refused {set_global_place_exponentialqcweightbounds {2 2}}
refused {set_global_place_exponentialqcweightbounds {1 2}}
refused {set_global_place_tdplacetimingweights {0 10}}
refused {set_global_place_clusterranges {101 5 0 0}}
refused {set_global_place_clusterranges {-1 5 0 0}}
refused {set_global_place_clusterranges {0 0 5 0}}
refused {set_global_place_clusterranges {0 0 101 5}}
refused {set_global_place_clusterranges {1 2 3}}
refused {set_global_place_nestmaxiterations 1.5}
refused {set_global_place_cgsolvertype 0}
set_global_place_cgsolvertype 3
set_global_place_cgsolverpreconditionertype 2
set_global_place_cgsolverpreconditionertype 3
# A weight cap of zero or less is no cap.
set_global_place_maximumweight -4
set_global_place_maximumweight 1e6
# Bin sizes become counts over the core (snapped to 104.8 x 90): 10.501 rounds to 11, 4.5 to 5;
# a size that leaves no bin is refused like a size of zero.
load_lef tests/data/osu/osu018_stdcells.lef
load_verilog examples/adder_osu018.v
initialise_floorplan -corewidth 105 -coreheight 94
set_global_place_densitybinssize {9.98 20}
refused {set_global_place_densitybinssize {300 10}}
refused {set_global_place_densitybinssize {-1 10}}

report_global_place_parameters
report_HPWLtype
report_GPHPWLtype
set m [refused {report_global_place_parameters x}]
if {![string match "wrong # args*" $m]} { error "usage answer: $m" }
