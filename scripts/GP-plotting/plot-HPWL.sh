#!/bin/sh
# The "hpwl" graph of the GP results view: plot-HPWL.sh <placementanalytics.temp> png
exec "$(dirname "$0")/gp_plot.sh" hpwl "$@"
