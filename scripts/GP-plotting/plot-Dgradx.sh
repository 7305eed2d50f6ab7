#!/bin/sh
# The "dgradx" graph of the GP results view: plot-Dgradx.sh <placementanalytics.temp> png
exec "$(dirname "$0")/gp_plot.sh" dgradx "$@"
