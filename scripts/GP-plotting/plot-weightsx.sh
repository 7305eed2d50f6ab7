#!/bin/sh
# The "weightsx" graph of the GP results view: plot-weightsx.sh <placementanalytics.temp> png
exec "$(dirname "$0")/gp_plot.sh" weightsx "$@"
