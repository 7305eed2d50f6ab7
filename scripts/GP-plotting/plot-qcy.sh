#!/bin/sh
# The "qcy" graph of the GP results view: plot-qcy.sh <placementanalytics.temp> png
exec "$(dirname "$0")/gp_plot.sh" qcy "$@"
