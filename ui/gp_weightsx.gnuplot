# Plots one graph of a spreading run's progress from placementanalytics.temp (tab-separated,
# "#" comments) into a PNG:
#   gnuplot -e "datafile='<temporary output directory>/placementanalytics.temp'; outfile='weightsx.png'" ui/gp_weightsx.gnuplot
# With per-object quality control (set_global_place_qcstrategy 1) add "qcstrategy=1" to -e: the
# multiplier group then holds minimum and maximum per axis and the weight columns move by two.
if (!exists("datafile")) datafile = "placementanalytics.temp"
if (!exists("outfile")) outfile = "weightsx.png"
if (!exists("qcstrategy")) qcstrategy = 0
off = (qcstrategy == 1) ? 2 : 0
set terminal pngcairo size 800,500
set output outfile
set datafile separator "\t"
set datafile commentschars "#"
set title "Spreading weights in x (minimum, average, maximum)"
set xlabel "iteration"
set ylabel "weight"
set grid
set key top right
plot datafile using 1:(column(41 + off)) with linespoints title "minimum", \
     datafile using 1:(column(42 + off)) with linespoints title "average", \
     datafile using 1:(column(43 + off)) with linespoints title "maximum"
