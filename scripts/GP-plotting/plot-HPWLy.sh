#!/bin/sh
# The "dhpwly" graph of the GP results view: plot-HPWLy.sh <placementanalytics.temp> png
exec "$(dirname "$0")/gp_plot.sh" dhpwly "$@"
