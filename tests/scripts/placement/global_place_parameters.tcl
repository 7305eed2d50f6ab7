# The global placement setters of the density side share one procedure: the word count, the
# list length of pairs, the read error of each value, the range tests in order, the confirmation.
# A refused value leaves the parameter as it was, except the bin pairs that unset themselves.
source tests/common/script_helpers.tcl

refused {set_global_place_overlapmetricexit 1}
refused {set_global_place_overlapmetricexit 0}
refused {set_global_place_overlapmetricexit abc}
set m [refused {set_global_place_overlapmetricexit 0.5 0.6}]
if {![string match "wrong # args*" $m]} { error "usage answer: $m" }
set_global_place_overlapmetricexit 0.15

refused {set_global_place_binnum {4 30}}
refused {set_global_place_binnum {40 -2}}
set m [refused {set_global_place_binnum 30}]
if {![string match "wrong # args*" $m]} { error "usage answer: $m" }
refused {set_global_place_binnum {40 x}}
set_global_place_binnum {40 40}
set_global_place_binnum {{41 a} {42}}

refused {set_global_place_dynamicbinsinitialbinnum {3 3}}
set_global_place_dynamicbinsfinalbinnum {64 64}
refused {set_global_place_dynamicbinsfinalbinnum {64 2}}

refused {set_global_place_densitysign 0}
refused {set_global_place_densitysign 2}
set_global_place_densitysign -1
set_global_place_densitysign 1

refused {set_global_place_dynamicbins 2}
refused {set_global_place_dynamicbins -1}
refused {set_global_place_dynamicbins 1.5}
refused {set_global_place_staticbinstype -1}
set_global_place_staticbinstype 2
refused {set_global_place_largemoduleavgareamultiplier 5}
set_global_place_largemoduleavgareamultiplier 6
set_global_place_boundaryvalue -7.25
refused {set_global_place_boundarygradient 1}
refused {set_global_place_initialgaussianblurradiuscoremultiplier -0.1}
refused {set_global_place_initialgaussianblurradiuscoremultiplier 0.65}
set_global_place_initialgaussianblurradiuscoremultiplier 0.3
set_global_place_mltdeltaoverlapperc 0.5
refused {set_global_place_mltdeltaoverlapperc 1}
refused {set_global_place_mltdeltamaxfailures 5001}
set_global_place_mltdeltamaxfailures 0
refused {set_global_place_maximumbiniteration 4}
set_global_place_targetbinutilisation 0.8
refused {set_global_place_targetbinutilisation 1e400}
