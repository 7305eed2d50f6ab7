#!/bin/sh
# The "dgrady" graph of the GP results view: plot-Dgrady.sh <placementanalytics.temp> png
exec "$(dirname "$0")/gp_plot.sh" dgrady "$@"
