# A Liberty file with the capacitance of every output pin set to 0: awk -f this IN.lib > OUT.lib.
# OpenSTA adds the driving pin's own capacitance to a net's load, this program counts the receivers
# and the wire only; on such a copy OpenSTA times a design like for like. The pin groups of the
# libraries it serves (TAU 2015, OSU) name the direction before the capacitances.
/^[ \t]*pin[ \t]*\(/ { inpin = 1; out = 0 }
inpin && /direction[ \t]*:[ \t]*output/ { out = 1 }
inpin && out && /^[ \t]*(rise_|fall_)?capacitance[ \t]*:/ { sub(/:[^;]*;/, ": 0;") }
/^[ \t]*timing[ \t]*\(/ { inpin = 0 }
{ print }
