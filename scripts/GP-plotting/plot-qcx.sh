#!/bin/sh
# The "qcx" graph of the GP results view: plot-qcx.sh <placementanalytics.temp> png
exec "$(dirname "$0")/gp_plot.sh" qcx "$@"
