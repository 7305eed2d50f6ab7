#!/bin/sh
# The "dhpwlx" graph of the GP results view: plot-HPWLx.sh <placementanalytics.temp> png
exec "$(dirname "$0")/gp_plot.sh" dhpwlx "$@"
