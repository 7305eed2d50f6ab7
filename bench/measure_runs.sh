# Timed runs for the comparison scripts; sourced after they set $work (a scratch directory).

# One run: "seconds kilobytes" appended to the list of its name (with MEASURE_CPU=1, then the
# user and system seconds); a failed run, or one that prints an ERROR line, stops the benchmark.
measure() {  # name, command...
  local name=$1 format="%e %M"
  shift
  [ "${MEASURE_CPU:-0}" = 1 ] && format="%e %M %U %S"
  if ! /usr/bin/time -f "$format" -o "$work/time" "$@" > "$work/$name.log" 2>&1 < /dev/null; then
    echo "ERROR: $name failed:" >&2
    tail -5 "$work/$name.log" >&2
    exit 1
  fi
  grep -q "^ERROR" "$work/$name.log" && { echo "ERROR: $name printed an error:" >&2; grep ERROR "$work/$name.log" | head -3 >&2; exit 1; }
  cat "$work/time" >> "$work/$name.runs"
}
report() {  # name, label
  sort -n "$work/$1.runs" | awk -v label="$2" '
    { t[NR] = $1; if ($2 > m) m = $2 }
    END { printf "%-52s best %6.2f s  median %6.2f s  peak %6.1f MB\n", label, t[1], t[int((NR + 1) / 2)], m / 1024 }'
}
median() {  # name, column
  sort -n -k"$2" "$work/$1.runs" | awk -v c="$2" '{ v[NR] = $c } END { print v[int((NR + 1) / 2)] }'
}

# After the load average, `runs` alternating runs of $talvo on $work/talvo.tcl and of sta, with
# the switches given, on $work/sta.tcl: the lists "talvo" and "sta".
alternate_with_sta() {  # runs, sta switches...
  local runs=$1 i
  shift
  echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
  for ((i = 1; i <= runs; i++)); do
    measure talvo "$talvo" -no_gui -qamode -f "$work/talvo.tcl"
    measure sta sta "$@" "$work/sta.tcl"
  done
}
