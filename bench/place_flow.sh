# shellcheck shell=bash
# Sourced by the placement comparisons against graywolf (compare_global_place.sh,
# compare_graywolf_place.sh) after shared_data.sh: the flow's start, which both share, and the
# graywolf runs whose pins and figures they compare with.
#
# Settings read from the environment:
#   SOLVER=1|2|4 (default 2) for global_place; WLSOLVER (default SOLVER) for minimise_WL_B2B
#   PRECONDITIONER=<type> runs set_global_place_cgsolverpreconditionertype <type> first (1: Jacobi)
#   CGEXIT=<value> runs set_global_place_cgerrorexitcondition <value> first (the iterative solves'
#     residual bound, 1e-5 built in)
#   MOVEMULTIPLIER="<x> <y>" runs set_global_place_targetmovecoremultiplier {<x> <y>} first (the
#     first spreading iteration's target movement as a share of the core; 0.1 built in)
#   MOVEBOUND="<x> <y>" runs set_global_place_uppermoveboundcoremultiplier {<x> <y>} first (the
#     movement beyond which a spreading solve is scaled back and solved again, as a share of the
#     core; 0.44 built in)
#   THREADS=<n> runs set_maxthreads <n> first (the solvers' kernels use up to n threads)
#   EXIT=<overlap exit> (default: the built-in 0.2)

# graywolf's run of DESIGN (../shared/peers/graywolf/run.sh) in DIR/DESIGN, made first when DIR
# holds none (minutes of one core: about 8 for multiplier or sqrt, 40 for mem_ctrl).
graywolf_run() {  # dir, design, verilog
  local root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  [ -s "$1/$2/$2.pl1" ] && [ -s "$1/$2/result.txt" ] && return 0
  mkdir -p "$1"
  WORKDIR="$1" NETDIR="$(dirname "$3")" "$root/../shared/peers/graywolf/run.sh" "$2" > /dev/null ||
    { echo "ERROR: graywolf did not place $2 (see $1/$2)" >&2; return 1; }
}

# One figure of a graywolf run's result line: hpwl_um, wall_s or peak_mb.
graywolf_figure() {  # dir, design, key
  sed -n "s/.* $3=\([0-9.]*\).*/\1/p" "$1/$2/result.txt"
}

# The flow's settings from the environment, for the head line of a comparison.
placement_flow_settings() {
  echo "solver ${SOLVER:-2} (minimise_WL_B2B ${WLSOLVER:-${SOLVER:-2}})${THREADS:+; $THREADS threads}${PRECONDITIONER:+; preconditioner $PRECONDITIONER}${CGEXIT:+; cgerrorexitcondition $CGEXIT}${MOVEMULTIPLIER:+; target move $MOVEMULTIPLIER}${MOVEBOUND:+; move bound $MOVEBOUND}${EXIT:+; overlap exit $EXIT}"
}

# The flow's Tcl lines up to and including global placement, on stdout: OSU 0.18 LEF and the
# netlist, the core W x H exactly, the top-level pins (io_place's two rounds around the bound-to-
# bound solve, or, with PEERDIR, where graywolf's run in PEERDIR/DESIGN put its pads, moved onto
# our core by graywolf_pins.py), then global_place -gradient 3.
placement_flow_tcl() {  # scratch dir, lef, verilog, design, W, H[, PEERDIR]
  local tmp=$1 lef=$2 verilog=$3 d=$4 w=$5 h=$6 peer=${7:-} root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  echo "set_tempoutputdirectory {$tmp/}"
  [ -z "${THREADS:-}" ] || echo "set_maxthreads $THREADS"
  [ -z "${PRECONDITIONER:-}" ] || echo "set_global_place_cgsolverpreconditionertype $PRECONDITIONER"
  [ -z "${CGEXIT:-}" ] || echo "set_global_place_cgerrorexitcondition $CGEXIT"
  [ -z "${MOVEMULTIPLIER:-}" ] || echo "set_global_place_targetmovecoremultiplier {$MOVEMULTIPLIER}"
  [ -z "${MOVEBOUND:-}" ] || echo "set_global_place_uppermoveboundcoremultiplier {$MOVEBOUND}"
  echo "load_lef {$lef}"
  echo "load_verilog {$verilog}"
  echo "initialise_floorplan -corewidth $w -coreheight $h -exactcore"
  if [ -n "$peer" ]; then
    python3 "$root/bench/graywolf_pins.py" "$peer/$d/$d.pl1" "$peer/$d/$d.pl2" "$verilog" --core 0 0 "$w" "$h" \
      > "$tmp/pins.tcl" || return 1
    echo "source {$tmp/pins.tcl}"
    echo "minimise_WL_B2B -solver ${WLSOLVER:-${SOLVER:-2}}"
  else
    echo "io_place"
    echo "minimise_WL_B2B -solver ${WLSOLVER:-${SOLVER:-2}}"
    echo "io_place"
  fi
  [ -z "${EXIT:-}" ] || echo "set_global_place_overlapmetricexit $EXIT"
  echo "global_place -solver ${SOLVER:-2} -gradient 3"
}
