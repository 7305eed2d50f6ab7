#!/bin/sh
# The "weightsy" graph of the GP results view: plot-weightsy.sh <placementanalytics.temp> png
exec "$(dirname "$0")/gp_plot.sh" weightsy "$@"
