#!/bin/sh
# One graph of a global placement run's analytics file, as the GP results view shows it.
#   gp_plot.sh <graph> <placementanalytics.temp> png
# Runs in the folder that holds gnuplottemplatePNG (the window writes it there: the PNG size,
# the output TOPLOT.png, the plot line); leaves TOPLOT (the iteration and the graph's columns),
# gnuplot.script and TOPLOT.png beside it. Titles and labels are those of ui/gp_<graph>.gnuplot.
set -e
graph=$1
data=$2
here=$(cd "$(dirname "$0")" && pwd)
style=$here/../../ui/gp_$graph.gnuplot

# Before the spreading loop's first row (the view refreshes during the first wirelength rounds)
# there is nothing to draw: no graph, and no word from awk or gnuplot.
if [ ! -f "$data" ]; then rm -f TOPLOT TOPLOT.png; exit 0; fi

# Per-object quality control writes two multipliers per axis: the later columns move by two.
awk -v graph="$graph" '
  BEGIN { FS = "[ \t]+" }
  /^#/ { if ($0 ~ /minqcmultiplierx/) off = 2; next }
  NF == 0 { next }
  {
    if (graph == "hpwl") cols = "2"
    else if (graph == "dhpwlx") cols = "4"
    else if (graph == "dhpwly") cols = "5"
    else if (graph == "dgradx") cols = "6"
    else if (graph == "dgrady") cols = "7"
    else if (graph == "qcx") cols = off ? "37 38" : "37"
    else if (graph == "qcy") cols = off ? "39 40" : "38"
    else if (graph == "weightsx") cols = (41 + off) " " (42 + off) " " (43 + off)
    else if (graph == "weightsy") cols = (44 + off) " " (45 + off) " " (46 + off)
    n = split(cols, c, " ")
    line = $1
    for (i = 1; i <= n; ++i) line = line "\t" $(c[i])
    print line
  }' "$data" > TOPLOT

if [ ! -s TOPLOT ]; then rm -f TOPLOT.png; exit 0; fi
columns=$(awk 'NR == 1 { print NF; exit }' TOPLOT)
# gnuplot warns of an empty range when every point has the same x (one iteration so far) or the
# same values (a constant weight): such an axis gets a range around its one value.
ranges=$(awk '
  BEGIN { FS = "\t" }
  {
    if (NR == 1) { x0 = x1 = $1; y0 = y1 = $2 }
    if ($1 < x0) x0 = $1; if ($1 > x1) x1 = $1
    for (i = 2; i <= NF; ++i) { if ($i < y0) y0 = $i; if ($i > y1) y1 = $i }
  }
  END {
    if (NR == 0) exit
    if (x0 == x1) printf "set xrange [%.17g:%.17g]\n", x0 - 1, x1 + 1
    if (y0 == y1) { d = (y0 < 0 ? -y0 : y0) * 0.01; if (d == 0) d = 1; printf "set yrange [%.17g:%.17g]\n", y0 - d, y1 + d }
  }' TOPLOT)
{
  # The template's size and output, then the labels of the graph's own script.
  grep -v '^plot' gnuplottemplatePNG
  echo 'set datafile separator "\t"'
  if [ -f "$style" ]; then grep -E '^set (title|xlabel|ylabel|grid|key)' "$style"; fi
  [ -n "$ranges" ] && echo "$ranges"
  if [ "${columns:-2}" -le 2 ]; then
    # One series: the title says what it is.
    echo "$(grep '^plot' gnuplottemplatePNG) notitle"
  else
    # Two series are a minimum and a maximum, three add the average between them.
    if [ "$columns" -eq 3 ]; then titles="minimum maximum"; else titles="minimum average maximum"; fi
    plot="plot"
    i=2
    while [ "$i" -le "$columns" ]; do
      [ "$i" -gt 2 ] && plot="$plot,"
      title=$(echo "$titles" | cut -d' ' -f$((i - 1)))
      plot="$plot 'TOPLOT' using 1:$i w lp title '$title'"
      i=$((i + 1))
    done
    echo "$plot"
  fi
} > gnuplot.script
gnuplot gnuplot.script
