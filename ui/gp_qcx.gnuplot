# Plots one graph of a spreading run's progress from placementanalytics.temp (tab-separated,
# "#" comments) into a PNG:
#   gnuplot -e "datafile='<temporary output directory>/placementanalytics.temp'; outfile='qcx.png'" ui/gp_qcx.gnuplot
# With per-object quality control (set_global_place_qcstrategy 1) add "qcstrategy=1" to -e: the
# multiplier group then holds minimum and maximum per axis and the weight columns move by two.
if (!exists("datafile")) datafile = "placementanalytics.temp"
if (!exists("outfile")) outfile = "qcx.png"
if (!exists("qcstrategy")) qcstrategy = 0
off = (qcstrategy == 1) ? 2 : 0
set terminal pngcairo size 800,500
set output outfile
set datafile separator "\t"
set datafile commentschars "#"
set title "Quality-control multiplier in x"
set xlabel "iteration"
set ylabel "multiplier"
set grid
set key top right
if (qcstrategy == 1) {
  plot datafile using 1:37 with linespoints title "minimum", \
       datafile using 1:38 with linespoints title "maximum"
} else {
  plot datafile using 1:37 with linespoints title "x multiplier"
}
