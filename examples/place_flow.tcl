# The recommended placement flow: netlist in, a legal, detailed-placed DEF out.
#   set lef        <LEF file>          (empty: the LEF is loaded already; the rows take its site of
#                                      CLASS CORE that most of its core cells name, unless
#                                      set_lefsitename named another after that load; a cell of the
#                                      netlist that no macro of it sizes is refused at the floorplan)
#   set verilog    <netlist>           (empty: the design is loaded already)
#   set corewidth  <um>; set coreheight <um>   (the core exactly; corewidth empty: utilisation)
#                                      (covered by the nearest whole numbers of rows and sites: a size
#                                      that rounds up, past the core, is refused, and so is a core
#                                      whose rows hold less than the cells' area)
#   set def_out    <DEF to write, with nets>
# and optionally
#   set threads      <n>               (8)
#   set utilisation  <percent>         (70; used when corewidth is empty, aspect ratio 1)
#   set pin_layers   {<horizontal> <vertical>}   (the routing layers of the top-level pins, named
#                                      before the netlist is loaded; empty: the LEF's own, or its two
#                                      lowest routing layers by order when it gives its layers no
#                                      heights)
#   set logs         <folder>          (the step logs; default: beside def_out)
#   set step_defs    1                 (also write the global and the legal placement: def_out with .global.def
#                                      and .legal.def in place of .def)
# and, to try other settings than the recommended ones: overlap_exit (0.1), gp_iterations (200),
# gp_block (50), gp_progress (0.02),
# preconditioner (auto), cg_exit (auto), cg_iterations (auto), cg_droptol (auto), spread_pins (1), lg_method (0),
# gp_bins (auto, or {<x> <y>}), lg_displacementweight (auto, or the weights to try in turn),
# pins_from_cells (1; 0 keeps the pins where io_place dealt them and places the cells once),
# pins_gp_iterations (200: a limit on the spreading iterations of the first global placement,
# from which the pins are placed; at 200 it runs to its overlap exit).
#   source examples/place_flow.tcl
# The top-level pins are first dealt round the core in a connectivity order of their nets (round
# the sides by io_place without pins_from_cells); after a first global placement the pins move to
# free slots of the pin grid near the cells of their nets, in the order of those cells along each
# side, the cells are placed again, and the pins stay there only when that placement's
# wirelength is the shorter (where it gained little, once more from there). After detailed
# placement the pins move once more to the cells as placed, and stay where that shortens the wire.
# Spreading that is still converging is not cut short: a global placement that stops at its
# gp_iterations limit above its overlap exit goes on from where it stands (global_place
# -incremental) gp_block iterations at a time, as long as the last gp_block iterations took the
# overlap at least gp_progress (2 %) below the lowest it had shown at the end of a block before
# (for the first run: below its overlap gp_block iterations before its end). A block that did not
# has stalled, and the flow stops with the ERROR before legalisation. As each block must lower
# the overlap by that fraction, the blocks are bounded (from an overlap of 1 to the 0.1 exit at
# most 114).
# Each step's messages go to its log; the console gets one line a step. The figures are left in
# the array place_flow: hpwl,global hpwl,legal hpwl,detailed (the placer's own measure, um;
# hpwl,global of the placement kept), hpwl,dealt and hpwl,fromcells (after the first global
# placement, with the pins dealt, and where the placement of the last round kept, with the pins
# from the cells, first came down to the overlap the one before it ended at; where they were
# moved), pins (dealt or fromcells: the pins
# kept), pins_order (the pins dealt in the connectivity order; 0 for io_place's), pin_rounds
# (the rounds of pins from the cells kept: 0, 1 or 2), pins_moved (in the last round kept),
# hpwl,placed and pins_placed (the wirelength, the pins counted, and the pins moved after detailed
# placement, to the cells as placed; 0 moved where they went back: then the detailed figure),
# pingrid (the pin grid: {offset pitch} of the West and East sides, then of the South and North
# sides),
# overlap and overlap_bound (at the spreading exit, or where it stalled), gp_runs (the global_place
# runs: 1 and the blocks that continued it), iterations (the spreading iterations of them all), cells, core, utilisation, pin_layers
# (the pins' layers named: pin_layers, the LEF's two lowest by order, or empty for the LEF's own), ports,
# preconditioner, cg_exit, cg_iterations, cg_droptol, bins, dpbins (detailed placement's density bins each
# way), displacementweights (those to try) and
# displacementweight (the one that legalised), legal, steps (the names), wall,<step> and, where
# /proc gives it, cpu,<step> (seconds of user and system time of the process, all its threads).
#
# The settings are the project's recommendation, chosen on the public EPFL designs; the built-in
# defaults of the commands stay as they are.

foreach {var default} {threads 8 utilisation 70 pin_layers {} step_defs 0 spread_pins 1 pins_from_cells 1 pins_gp_iterations 200 lg_method 0 overlap_exit 0.1 gp_iterations 200 gp_block 50 gp_progress 0.02 preconditioner auto lg_displacementweight auto gp_bins auto cg_exit auto cg_iterations auto cg_droptol auto} {
  if {![info exists $var]} { set $var $default }
}
foreach var {lef verilog corewidth def_out} {
  if {![info exists $var]} { error "place_flow.tcl: set $var first" }
}
if {$corewidth ne "" && ![info exists coreheight]} { error "place_flow.tcl: set coreheight first" }
# A block of no iterations, or a fraction outside (0, 1), would continue a stalled spreading forever.
if {![string is integer -strict $gp_block] || $gp_block < 1} { error "place_flow.tcl: gp_block must be 1 or more" }
if {![string is integer -strict $pins_gp_iterations] || $pins_gp_iterations < 1} {
  error "place_flow.tcl: pins_gp_iterations must be 1 or more"
}
if {![string is double -strict $gp_progress] || $gp_progress <= 0 || $gp_progress >= 1} {
  error "place_flow.tcl: gp_progress must lie between 0 and 1"
}
if {![info exists logs]} { set logs [file rootname $def_out]_logs }
file mkdir $logs
array unset place_flow
set place_flow(steps) {}
set place_flow(pin_layers) $pin_layers

namespace eval placeflow {
  variable n 0
  # The connections of the saved DEF's NETS section (def_connections), kept from the first save
  # that read them: the netlist does not change within the flow, only the places.
  variable connections {}
  # The nets that reach a top-level pin, from the connections: {ports components} each, in the
  # DEF's order, and the components they reach as a dict (the only ones pins_from_cells places).
  variable portnets {}
  variable portcells {}
  # The process's user and system time in seconds; -1 without /proc.
  proc cputime {} {
    if {[catch {open /proc/[pid]/stat} fh]} { return -1 }
    set stat [read $fh]
    close $fh
    # The fields after the command name (which may hold spaces) in parentheses; utime and stime
    # are the 14th and 15th of the line, in clock ticks of 1/100 s.
    set rest [string range $stat [expr {[string last ")" $stat] + 2}] end]
    return [expr {([lindex $rest 11] + [lindex $rest 12]) / 100.0}]
  }
  # Runs body in the global scope with its output in the step's log and prints one line:
  # the step, its wall time and what `figure` (a script run afterwards) returns. A failing step
  # names its log and stops the flow.
  proc step {name body {figure {}}} {
    variable n
    set log [file join $::logs [format place_%02d_%s.log [incr n] [regsub -all {[^A-Za-z0-9]+} $name _]]]
    puts -nonewline [format "  %-36s" $name]
    flush stdout
    variable lastlog $log
    log_output_to_file $log
    set t0 [clock milliseconds]
    set c0 [cputime]
    set failed [catch {uplevel #0 $body} msg opts]
    set seconds [expr {([clock milliseconds] - $t0) / 1000.0}]
    set c1 [cputime]
    close_log_output_file
    if {$failed} {
      puts "FAILED, see $log"
      return -options $opts $msg
    }
    set ::place_flow(wall,$name) $seconds
    if {$c0 >= 0 && $c1 >= 0} { set ::place_flow(cpu,$name) [expr {$c1 - $c0}] }
    lappend ::place_flow(steps) $name
    set text [uplevel #0 $figure]
    puts [format "%6.1f s  %s" $seconds $text]
  }
  proc logtext {} {
    variable lastlog
    set fh [open $lastlog]
    set text [read $fh]
    close $fh
    return $text
  }
  # The last match of pattern's first group in the last step's log.
  proc logged {pattern} {
    set found [regexp -all -inline -- $pattern [logtext]]
    if {$found eq ""} { error "no line matching {$pattern} in [set [namespace current]::lastlog]" }
    return [lindex $found end]
  }
  # The last THPWL figure of the last step's log, looked for from its end: the global placements'
  # logs hold one for every spreading iteration.
  proc hpwl {} {
    set text [logtext]
    set at [string length $text]
    while {[set at [string last "THPWL = " $text $at]] >= 0} {
      set eol [string first "\n" $text $at]
      if {$eol < 0} { set eol end }
      if {[regexp {^THPWL = ([0-9.]+)} [string range $text $at $eol] -> figure]} { return $figure }
      incr at -1
    }
    variable lastlog
    error "no line matching {THPWL = ([0-9.]+)} in $lastlog"
  }
  # A global placement that did not reach its overlap exit ends the flow, with the spreading's
  # last word on it.
  proc refuse_unspread {} {
    variable lastlog
    if {!$::place_flow(unspread)} { return }
    puts [lindex [regexp -all -inline {WARNING: Spreading Stopped at its Iteration Limit[^\n]*} [logtext]] end]
    error "ERROR: Global placement did not reach its overlap exit; the placement is not legalised (see $lastlog)."
  }
  # Runs script in the caller's scope inside a step and returns what it printed: the step's log
  # is closed to be read and opened again where it ended.
  proc printed {script} {
    variable lastlog
    close_log_output_file
    set from [file size $lastlog]
    log_output_to_file $lastlog -append
    uplevel 1 $script
    close_log_output_file
    set fh [open $lastlog]
    seek $fh $from
    set text [read $fh]
    close $fh
    log_output_to_file $lastlog -append
    return $text
  }
  # The top-level pins' layers when the LEF gives its layers no heights (the OSU LEFs): the pick
  # of the two lowest metals goes by height, finds no pair, and the pins would keep the default
  # layers' parameters (0.1 um apart). The LEF's two lowest routing layers by their order then,
  # the lowest for the West and East sides; empty when the heights pick them, when the LEF has
  # the default layers (M1, M2) or fewer than two routing layers.
  proc lef_pin_layers {} {
    set text [printed list_layers]
    set routing {}
    set heights {}
    set names {}
    foreach {- name type order height} [regexp -all -inline \
        {Layer \(hash, depth\): (\S+)\([0-9]+, [0-9]+\)\nType: (\S+)\n(?:Direction: \S+\n)?order: ([0-9]+)\n(?:[^\n]*\n){4}Height: ([0-9.eE+-]+)} \
        $text] {
      lappend names $name
      if {$type ne "ROUTING"} { continue }
      lappend routing [list $order $name]
      if {[lsearch -exact $heights $height] < 0} { lappend heights $height }
    }
    if {[llength $heights] >= 2 || [llength $routing] < 2} { return {} }
    if {[lsearch -exact $names M1] >= 0 && [lsearch -exact $names M2] >= 0} { return {} }
    set routing [lsort -integer -index 0 $routing]
    return [list [lindex $routing 0 1] [lindex $routing 1 1]]
  }
  # Where the line through index at of text ends: its newline, or the text's length.
  proc line_end {text at} {
    set eol [string first "\n" $text $at]
    return [expr {$eol < 0 ? [string length $text] : $eol}]
  }
  # The leading run of digits and points of s.
  proc digits_of {s} {
    set n [string length $s]
    for {set k 0} {$k < $n && [string first [string index $s $k] "0123456789."] >= 0} {incr k} {}
    return [string range $s 0 $k-1]
  }
  # The spreading loop's lines of text in order: the wirelength lines, whole ("INFO: Total
  # Half-Perimeter Wirelength (THPWL) = " and digits and points to the line's end), and the
  # overlap lines up to their exit ("OPT-INFO: Spreading overlap metric = <figure> (exit
  # <figure>)", the figures digits and points), each at a line's start.
  proc spreading_lines {text} {
    set wirehead "INFO: Total Half-Perimeter Wirelength (THPWL) = "
    set found {}
    foreach head [list $wirehead "OPT-INFO: Spreading overlap metric = "] {
      set n [string length $head]
      set at 0
      while {[set at [string first $head $text $at]] >= 0} {
        set from $at
        incr at
        if {$from > 0 && [string index $text $from-1] ne "\n"} { continue }
        set rest [string range $text $from+$n [line_end $text $from]-1]
        set a [digits_of $rest]
        if {$a eq ""} { continue }
        if {$head eq $wirehead} {
          if {$a eq $rest} { lappend found [list $from $head$a] }
          continue
        }
        set tail [string range $rest [string length $a] end]
        if {[string range $tail 0 6] ne " (exit "} { continue }
        set b [digits_of [string range $tail 7 end]]
        if {$b ne "" && [string index $tail [expr {7 + [string length $b]}]] eq ")"} {
          lappend found [list $from "$head$a (exit $b)"]
        }
      }
    }
    return [lmap f [lsort -integer -index 0 $found] { lindex $f 1 }]
  }
  # regexp of pattern (anchored with ^, within one line) and its match variables on the text
  # from the first place of head in text where it matches, to that line's end; 1 when one did.
  proc first_in_lines {text head pattern args} {
    set at 0
    while {[set at [string first $head $text $at]] >= 0} {
      set line [string range $text $at [line_end $text $at]-1]
      incr at
      if {[uplevel 1 [list regexp $pattern $line {*}$args]]} { return 1 }
    }
    return 0
  }
  # Runs global_place with args inside a step and returns what its spreading loop reported: the
  # list of the overlaps at the start of each iteration, the bound, the overlap it ended at (the
  # list {stopped <overlap>} above the bound, or {exited <overlap>}) and the list of {overlap
  # wirelength} of the iterations, the wirelength the last one reported before that overlap
  # (report_placement_HPWL's measure, the pins counted).
  proc spread {args} {
    set text [printed {global_place {*}$args}]
    set text [string range $text [string last "INFO: Attempting to run" $text] end]
    set overlaps {}
    set bound {}
    set measures {}
    set wire ""
    # The lines are found by their heads and taken apart by hand: the matcher run over the whole
    # log (a pattern of two alternatives anchored at the lines' starts) cost 3 to 4 ms a run on the
    # EPFL adder, four times the string search.
    set lead [string length "OPT-INFO: Spreading overlap metric = "]
    foreach line [spreading_lines $text] {
      if {[string index $line 0] eq "I"} { set wire [string range $line [string last " " $line]+1 end]; continue }
      set o [string range $line $lead [string first " " $line $lead]-1]
      lappend overlaps $o
      set bound [string range $line [string last " " $line]+1 end-1]
      if {$wire ne ""} { lappend measures [list $o $wire] }
    }
    set end [list exited [lindex $overlaps end]]
    if {[set at [string first "WARNING: Spreading Stopped at its Iteration Limit" $text]] >= 0} {
      set warning [string range $text $at [line_end $text $at]-1]
      regexp {overlap metric = ([0-9]+\.[0-9]+), overlap metric bound = ([0-9]+\.[0-9]+)} $warning -> o bound
      set end [list stopped $o]
    } elseif {[first_in_lines $text "overlap metric bound = " \
                 {^overlap metric bound = ([0-9]+\.[0-9]+)\), overlap metric = ([0-9]+\.[0-9]+)} -> bound o]} {
      set end [list exited $o]
    } elseif {$bound ne ""} {
      # A run whose last move, at its iteration limit, reached the exit says so by neither line:
      # the overlap it ended at is at most the bound.
      set end [list exited $bound]
    }
    return [list $overlaps $bound $end $measures]
  }
  # One global placement from the core centre with the settings made, continued by the rule of
  # the head comment; leaves its figures in place_flow, and the {overlap wirelength} of its
  # iterations in measures. A rough placement (rough: its iterations) is one run, not continued,
  # and counts as spread.
  proc global_place_run {{rough 0}} {
    global place_flow gp_iterations gp_block gp_progress
    variable measures
    lassign [spread -solver 4 -gradient 3 -iterations [expr {$rough > 0 ? $rough : $gp_iterations}]] overlaps \
      place_flow(overlap_bound) spreadend measures
    set place_flow(gp_runs) 1
    set place_flow(iterations) [llength $overlaps]
    if {$rough > 0} {
      set place_flow(unspread) 0
      set place_flow(overlap) [lindex $spreadend 1]
      return
    }
    set reference [lindex $spreadend 1]
    if {$overlaps ne ""} {
      set reference [lindex $overlaps [expr {[llength $overlaps] > $gp_block ? [llength $overlaps] - $gp_block : 0}]]
    }
    while {[lindex $spreadend 0] eq "stopped" && [lindex $spreadend 1] < (1.0 - $gp_progress) * $reference} {
      set reference [lindex $spreadend 1]
      lassign [spread -solver 4 -gradient 3 -iterations $gp_block -incremental] overlaps \
        place_flow(overlap_bound) spreadend more
      lappend measures {*}$more
      incr place_flow(gp_runs)
      incr place_flow(iterations) [llength $overlaps]
    }
    set place_flow(unspread) [expr {[lindex $spreadend 0] eq "stopped"}]
    set place_flow(overlap) [lindex $spreadend 1]
  }
  # The top-level pins moved to the cells their nets reach, from the placement in hand: each
  # port's net gives the box and the mean of its cells' centres (a cell's corner plus half the
  # mean cell width and half the row height). The port's side is the one nearest that box, or
  # another where that costs less: the distance to the box across the side plus the distance
  # along it beyond the box, to the free slot of the side's pin grid nearest the mean, the ports
  # nearest a side choosing first. Along a side the ports then keep the order of their means
  # and take the free slots of least total distance from them (ordered_slots): the nearest free
  # slot in turn could push a port past its neighbour, and in a chain whose ports outnumber a
  # third of its cells (the adder) the order along the sides is the wire. (The side by the
  # capacity alone, the ports that lose most by their second side choosing first, took
  # mem_ctrl's wire 2.7 % longer: it let ports crowd one end of a side.)
  # Ports whose nets reach no cell keep their slots. The pins are set at the slots as they are
  # (set_port_location -forcecoordinates): the slots are the grid's own and a pitch apart, two
  # pitches of either layer clear of the corners. Returns the number of pins moved.
  # The design as a DEF, saved to deffile (and deleted): {text unit W H}, the DEF's distance unit
  # a real number (an integer divisor would truncate every coordinate to a whole micron) and the
  # die's width and height in um. With nets 0 the DEF has no NETS section (its COMPONENTS and PINS
  # are the same): once the connections are read, the rest of a save with its nets is written
  # and read for nothing (on the adder 40 % of the file).
  proc saved_def {deffile {nets 1}} {
    save_def {*}[expr {$nets ? "-nets" : ""}] $deffile
    set fh [open $deffile]
    set def [read $fh]
    close $fh
    file delete $deffile
    set unit 1000.0
    regexp {UNITS DISTANCE MICRONS ([0-9]+)} $def -> unit
    set unit [expr {double($unit)}]
    regexp {DIEAREA \( (-?[0-9]+) (-?[0-9]+) \) \( (-?[0-9]+) (-?[0-9]+) \)} $def -> x0 y0 x1 y1
    return [list $def $unit [expr {($x1 - $x0) / $unit}] [expr {($y1 - $y0) / $unit}]]
  }
  # The DEF's sections are taken apart with string commands, or matched by patterns without
  # groups: Tcl's matcher costs ten times as much for a pattern with groups over a section of
  # thousands of lines, and three times the string commands for one that spans a record.
  # The records of a COMPONENTS or PINS section that give a location, {name x y} each (the DEF's
  # units): a record ("\n- <name> ...") runs to its ";", its location is the last "+ <kind> ( <x>
  # <y> )" after the name of the kinds given (whole numbers), and with follows given the name is
  # followed by it.
  # With only 1 the records are those of the names in the dict wanted.
  proc def_locations {section kinds {follows ""} {only 0} {wanted {}}} {
    set found {}
    set n [string length $follows]
    # Cut at the records' heads, the name first in each: a record passed over costs a look for
    # its name's end alone.
    foreach record [lrange [split [string map {"\n- " "\x01"} $section] "\x01"] 1 end] {
      set b [string first " " $record]
      if {$b <= 0 || ($n > 0 && [string range $record $b [expr {$b + $n - 1}]] ne $follows)} { continue }
      if {$only && ![dict exists $wanted [string range $record 0 $b-1]]} { continue }
      if {[set e [string first ";" $record]] >= 0} { set record [string range $record 0 $e-1] }
      set at -1
      foreach kind $kinds {
        set k [string last "+ $kind ( " $record]
        if {$k > $at} {
          set at $k
          set from [expr {$k + [string length $kind] + 5}]
        }
      }
      if {$at <= $b || [set e [string first " )" $record $from]] < 0} { continue }
      lassign [split [string range $record $from $e-1] " "] x y
      if {[string is entier -strict $x] && [string is entier -strict $y]} {
        lappend found [list [string range $record 0 $b-1] $x $y]
      }
    }
    return $found
  }
  # The connections of a NETS section in order, {<component or PIN> <pin or port>} each, and a ";"
  # where a line ends with one (a net's end).
  # The section is read as a Tcl list: each "( <a> <b> )" a list of two, each ";" that ends a line
  # a word of its own (\x01), the characters a list gives meaning to escaped. A matcher of both
  # over the whole section cost the adder 4.4 ms, the arbiter 41 ms, nearly four times the map
  # and the list's reading; a section that is no list so (a "( " without its " )") is matched as
  # before.
  proc def_connections {section} {
    regsub -all -line {;[ \t\r]*$} $section "\x01" marked
    set words [string map {"\\" "\\\\" "\{" "\\\{" "\}" "\\\}" "\"" "\\\"" "( " "\{" " )" "\}" "\x01" " \x01 "} $marked]
    if {[catch {llength $words}]} {
      return [lmap item [regexp -all -inline -line {\( \S+ \S+ \)|;\s*$} $section] {
        if {[string index $item 0] eq ";"} { string cat ";" } else { split [string range $item 2 end-2] " " }
      }]
    }
    lmap word $words {
      if {$word eq "\x01"} { string cat ";" } elseif {[llength $word] == 2} { lrange $word 0 1 } else { continue }
    }
  }
  # The slots of the pin grid on the sides West, South, East, North (0 to 3) of a die W by H um,
  # two pitches of either layer clear of the corners: per side {offset pitch first last}, the
  # pair of the grid (the horizontal layer's along y for West and East) and the slot range.
  proc side_slots {W H} {
    global place_flow
    lassign $place_flow(pingrid) gh gv
    set margin [expr {2.0 * max([lindex $gh 1], [lindex $gv 1])}]
    set grid {}
    foreach s {0 1 2 3} {
      lassign [expr {$s % 2 ? $gv : $gh}] o p
      set L [expr {$s % 2 ? $W : $H}]
      lappend grid $s [list $o $p [expr {int(ceil(($margin - $o) / $p))}] [expr {int(floor(($L - $margin - $o) / $p))}]]
    }
    return $grid
  }
  # The point of side s's slot at coordinate t along it.
  proc slot_point {s t W H} { lindex [list [list 0 $t] [list $t $H] [list $W $t] [list $t 0]] $s }
  proc pins_from_cells {deffile} {
    global place_flow
    # The places of the pins this call moves, as they were: a caller may put them back. Reset
    # first, so that a call that moves none leaves no earlier call's list to undo.
    variable pins_before {}
    variable connections
    lassign [saved_def $deffile [expr {$connections eq ""}]] def unit W H
    lassign [split [string map {" " ""} $place_flow(core)] ,] corew coreh
    set half [expr {$corew * $coreh * $place_flow(utilisation) / 100.0 / max($place_flow(cells), 1) /
                    $place_flow(rowheight) / 2.0}]
    set halfrow [expr {$place_flow(rowheight) / 2.0}]
    # The nets of the ports and the components on them, once: the netlist does not change.
    if {$connections eq ""} {
      set connections [def_connections [string range $def [string first "\nNETS " $def] [string first "\nEND NETS" $def]]]
    }
    variable portnets
    variable portcells
    if {[llength $portnets] == 0} {
      set ports {}
      set cells {}
      foreach item $connections {
        if {$item ne ";"} {
          lassign $item a b
          if {$a eq "PIN"} { lappend ports $b } else { lappend cells $a }
          continue
        }
        if {$ports ne ""} {
          lappend portnets [list $ports $cells]
          foreach c $cells { dict set portcells $c 1 }
        }
        set ports {}
        set cells {}
      }
    }
    set section [string range $def [string first "\nCOMPONENTS " $def] [string first "\nEND COMPONENTS" $def]]
    foreach record [def_locations $section {PLACED FIXED} "" 1 $portcells] {
      lassign $record name x y
      set centre($name) [list [expr {$x / $unit + $half}] [expr {$y / $unit + $halfrow}]]
    }
    set old {}
    set section [string range $def [string first "\nPINS " $def] [string first "\nEND PINS" $def]]
    foreach record [def_locations $section PLACED " + NET "] {
      lassign $record name x y
      lappend old [list $name [expr {$x / $unit}] [expr {$y / $unit}]]
    }
    # The cells of each port's net: its box and the sum of their centres.
    foreach portnet $portnets {
      lassign $portnet ports names
      set cells {}
      foreach a $names {
        if {[info exists centre($a)]} { lappend cells $centre($a) }
      }
      if {$cells eq ""} { continue }
      set xs [lsort -real [lmap c $cells {lindex $c 0}]]
      set ys [lsort -real [lmap c $cells {lindex $c 1}]]
      set n [llength $cells]
      set box [list [lindex $xs 0] [lindex $ys 0] [lindex $xs end] [lindex $ys end] \
                 [expr {[tcl::mathop::+ {*}$xs] / $n}] [expr {[tcl::mathop::+ {*}$ys] / $n}]]
      foreach port $ports { set net($port) $box }
    }
    array set grid [side_slots $W $H]
    # The slots in use by the ports that stay: up(s,k) and dn(s,k) of a used slot lead to the
    # nearest slots above and below it that may be free.
    foreach pin $old {
      lassign $pin name x y
      set oldat($name) [list $x $y]
      if {[info exists net($name)]} { continue }
      # Its side is the nearest edge (a pin's point may lie a pin depth inside the die).
      set d [list $x [expr {$H - $y}] [expr {$W - $x}] $y]
      set s [lsearch -exact -real $d [tcl::mathfunc::min {*}$d]]
      lassign $grid($s) o p
      # A pin dealt between two slots of the grid takes both: a later save may put it on either.
      set at [expr {([expr {$s % 2 ? $x : $y}] - $o) / $p}]
      foreach k [lsort -unique [list [expr {int(floor($at + 1e-6))}] [expr {int(ceil($at - 1e-6))}]]] {
        set up($s,$k) [expr {$k + 1}]
        set dn($s,$k) [expr {$k - 1}]
        set used($s,$k) 1
      }
    }
    # The free slots of each side, in order along it.
    foreach s {0 1 2 3} {
      lassign $grid($s) o p kmin kmax
      set free($s) {}
      for {set k $kmin} {$k <= $kmax} {incr k} {
        if {![info exists used($s,$k)]} { lappend free($s) [expr {$o + $k * $p}] }
      }
      set onside($s) {}
    }
    # The sides: the ports nearest a side choose first, each the side where the free slot nearest
    # its mean costs least.
    set order {}
    foreach name [array names net] {
      lassign $net($name) xmin ymin xmax ymax
      lappend order [list $name [expr {min($xmin, $ymin, $W - $xmax, $H - $ymax)}]]
    }
    foreach entry [lsort -real -index 1 [lsort -index 0 $order]] {
      set name [lindex $entry 0]
      lassign $net($name) xmin ymin xmax ymax xc yc
      set best {}
      # A side costs its distance across at least: the nearest side is priced first, and a side
      # farther across than the best cost so far cannot win (the first of equal costs, in the
      # order of the sides, wins as before).
      set acrosses [list $xmin [expr {$H - $ymax}] [expr {$W - $xmax}] $ymin]
      set nearest [lsearch -exact -real $acrosses [tcl::mathfunc::min {*}$acrosses]]
      foreach s [linsert [lsearch -all -inline -not -exact {0 1 2 3} $nearest] 0 $nearest] {
        set across [lindex $acrosses $s]
        if {$best ne "" && $across > [lindex $best 0]} { continue }
        lassign $grid($s) o p kmin kmax
        if {$kmax < $kmin} { continue }
        if {$s % 2} { set lo $xmin; set hi $xmax; set t $xc } else { set lo $ymin; set hi $ymax; set t $yc }
        set k0 [expr {round(($t - $o) / $p)}]
        set k0 [expr {$k0 < $kmin ? $kmin : ($k0 > $kmax ? $kmax : $k0)}]
        set k [free_slot up dn $s $k0 $kmin $kmax]
        if {$k eq ""} { continue }
        set slot [expr {$o + $k * $p}]
        set cost [expr {$across + ($slot < $lo ? $lo - $slot : ($slot > $hi ? $slot - $hi : 0))}]
        if {$best eq "" || $cost < [lindex $best 0] || ($cost == [lindex $best 0] && $s < [lindex $best 1])} {
          set best [list $cost $s $k $t]
        }
      }
      # All four sides full: the pins stay as they were dealt.
      if {$best eq ""} { return 0 }
      lassign $best - s k t
      set up($s,$k) [expr {$k + 1}]
      set dn($s,$k) [expr {$k - 1}]
      lappend onside($s) [list $name $t]
    }
    # Along each side the ports keep the order of their wanted positions, at distinct free slots
    # of least total displacement.
    set moves {}
    foreach s {0 1 2 3} {
      foreach {name slot} [ordered_slots $onside($s) $free($s)] {
        lappend moves [list $name {*}[slot_point $s $slot $W $H]]
      }
    }
    set moved 0
    foreach move $moves {
      lassign $move name x y
      lassign $oldat($name) x0 y0
      if {[format %.3f $x0] == [format %.3f $x] && [format %.3f $y0] == [format %.3f $y]} { continue }
      lappend pins_before [list $name $x0 $y0]
      set_port_location -coordinate [list $x $y] $name -forcecoordinates
      incr moved
    }
    return $moved
  }
  # The pins moved to the cells of their nets from the first placement and the cells placed again
  # (the head comment of the step "pins from the cells"); the figures go to place_flow, the
  # placement kept stays.
  proc pins_again {} {
    global place_flow
    set place_flow(hpwl,dealt) $place_flow(hpwl,global)
    set place_flow(hpwl,fromcells) $place_flow(hpwl,dealt)
    # A first placement that reached the exit is matched by the second's end.
    set first [expr {max($place_flow(overlap), $place_flow(overlap_bound))}]
    lassign [pins_try dealt $place_flow(hpwl,dealt) $first] kept wire moved end
    if {$wire ne ""} { set place_flow(hpwl,fromcells) $wire }
    set place_flow(pins_moved) $moved
    set place_flow(pin_rounds) 0
    if {!$kept} {
      uplevel #0 $placeflow::floorplan
      uplevel #0 $placeflow::dealpins
      global_place_run
      return
    }
    set place_flow(pins) fromcells
    set place_flow(pin_rounds) 1
    # A round that gained less than 7 %: a second round from the cells is tried (designs below
    # 40,000 cells), kept when it is the shorter; else the floorplan, the dealt pins, the first
    # placement, the first round and its placement are made again, which gives them to the bit.
    # On the EPFL multiplier the first round gains 5.2 % (graywolf's core) and 6.2 % (70 %), the
    # second 3.9 % more, and the detailed wire 4.0 % and 2.8 % shorter; sqrt's first rounds gain
    # 7.4 % and 8.7 %, the second paid (1.0 % and 1.2 % of detailed wire) but costs a placement
    # more; picorv32's 7.6 %, and its second round did not pay, which cost two placements more.
    if {$wire < 0.93 * $place_flow(hpwl,dealt) || $place_flow(cells) >= 40000} { return }
    set first [expr {max($place_flow(overlap), $place_flow(overlap_bound))}]
    lassign [pins_try {from the cells} $end $first] kept2 wire2 moved2
    if {$kept2} {
      set place_flow(pin_rounds) 2
      set place_flow(hpwl,fromcells) $wire2
      set place_flow(pins_moved) $moved2
    } elseif {$moved2 > 0} {
      global pins_gp_iterations logs
      uplevel #0 $placeflow::floorplan
      uplevel #0 $placeflow::dealpins
      global_place_run $pins_gp_iterations
      pins_from_cells [file join $logs pins_from_cells.def]
      global_place_run
    }
  }
  # One round of the pins from the cells from the placement in hand (its wirelength reference,
  # its end overlap first, before the pins it had: dealt or from the cells): the pins moved to the
  # cells and the cells placed from there to the exit. The round pays
  # when the new placement spread and its wirelength (report_placement_HPWL, the pins counted),
  # where its overlap first came down to first, is below reference; both figures go to the
  # step's log. Returns {pays wirelength moved end}, wirelength that figure, moved the pins moved
  # and end the new placement's wirelength at its end; a round that moved no pin placed nothing.
  proc pins_try {before reference first} {
    global place_flow logs
    variable measures
    set moved [pins_from_cells [file join $logs pins_from_cells.def]]
    if {$moved == 0} { return [list 0 {} 0 {}] }
    global_place_run
    set end [lindex [regexp -all -inline {THPWL\) = ([0-9.]+)} [printed report_placement_HPWL]] end]
    lappend measures [list $place_flow(overlap) $end]
    set matched ""
    foreach m $measures {
      if {[lindex $m 0] <= $first} { set matched $m; break }
    }
    if {$matched eq ""} { return [list 0 {} $moved $end] }
    set pays [expr {!$place_flow(unspread) && [lindex $matched 1] < $reference}]
    puts "place_flow: global placement HPWL at overlap $first with the pins $before $reference um,\
      at overlap [lindex $matched 0] with the pins from the cells [lindex $matched 1] um ($moved pins moved; [expr {$pays ? "kept" : "not kept"}])"
    return [list $pays [lindex $matched 1] $moved $end]
  }
  # A connectivity order of the top-level pins, one circular order for the four sides: a
  # breadth-first walk of the netlist (cells and ports, joined by the nets of at most 16 pins: a
  # clock or a reset would join everything at once) from a port as far from the others as the walk
  # finds (the last port a first walk from the first port by name reaches), the ports in the order
  # the walk meets them, then those of other parts of the netlist in the same way, and last the
  # ports no walk reaches (their nets reach no cell, or have more pins). Ports that follow one
  # another through the netlist, as the bits of a carry chain, come side by side. The nets are
  # read from a DEF saved to deffile (and deleted). Returns {W H order}: the die's width and
  # height (um) and the ports in order.
  proc connectivity_order {deffile} {
    lassign [saved_def $deffile] def unit W H
    set section [string range $def [string first "\nPINS " $def] [string first "\nEND PINS" $def]]
    set ports [lsort [lmap record [regexp -all -inline {\n- \S+ \+ NET} $section] {string range $record 3 end-6}]]
    # The nets of each node (p:<port>, c:<cell>) and the nodes of each net, in the DEF's order.
    variable connections
    if {$connections eq ""} {
      set connections [def_connections [string range $def [string first "\nNETS " $def] [string first "\nEND NETS" $def]]]
    }
    set members {}
    set nodes {}
    foreach item $connections {
      if {$item ne ";"} {
        lassign $item a b
        if {$a eq "PIN"} { lappend nodes p:$b } else { lappend nodes c:$a }
        continue
      }
      set nodes [lsort -unique $nodes]
      if {[llength $nodes] >= 2 && [llength $nodes] <= 16} {
        foreach node $nodes { lappend netsof($node) [llength $members] }
        lappend members $nodes
      }
      set nodes {}
    }
    set order {}
    set seen {}
    # walked(net): the walk that last went through the net's nodes. Once a walk has queued every
    # node of a net, no later node of the net can queue one, so the net is passed over (each
    # net is read once a walk, not once for each of its nodes).
    set walked [lrepeat [llength $members] 0]
    set walk 0
    foreach port $ports {
      if {[dict exists $seen $port] || ![info exists netsof(p:$port)]} { continue }
      # Two walks: the first finds the far end, the second from there gives the order.
      set start p:$port
      foreach pass {1 2} {
        incr walk
        set visited [dict create $start 1]
        set queue [list $start]
        set met {}
        for {set i 0} {$i < [llength $queue]} {incr i} {
          set node [lindex $queue $i]
          if {[string match p:* $node]} { lappend met [string range $node 2 end] }
          foreach net $netsof($node) {
            if {[lindex $walked $net] == $walk} { continue }
            lset walked $net $walk
            foreach other [lindex $members $net] {
              if {![dict exists $visited $other]} {
                dict set visited $other 1
                lappend queue $other
              }
            }
          }
        }
        set start p:[lindex $met end]
      }
      foreach p $met {
        lappend order $p
        dict set seen $p 1
      }
    }
    foreach port $ports {
      if {![dict exists $seen $port]} { lappend order $port }
    }
    return [list $W $H $order]
  }
  # The pins dealt round the core in order (from connectivity_order: the die's width and height,
  # um, and the ports in order): the slots of the pin grid, two pitches of either layer clear of
  # the corners, round the core from the West side's South end, spaced evenly over them. Returns
  # the number of pins placed: none where the slots are fewer than the ports.
  proc pins_in_order {W H order} {
    # The slots round the core: West from its South end (y = H), North (y = 0) from West to East,
    # East from its North end, South from East to West.
    array set grid [side_slots $W $H]
    set slots {}
    foreach s {0 3 2 1} {
      lassign $grid($s) o p kmin kmax
      set ks {}
      for {set k $kmin} {$k <= $kmax} {incr k} { lappend ks $k }
      if {$s == 0 || $s == 1} { set ks [lreverse $ks] }
      foreach k $ks { lappend slots [slot_point $s [expr {$o + $k * $p}] $W $H] }
    }
    set m [llength $slots]
    set count [llength $order]
    if {$count == 0 || $count > $m} { return 0 }
    set i 0
    foreach port $order {
      set_port_location -coordinate [lindex $slots [expr {int(($i + 0.5) * $m / $count)}]] $port -forcecoordinates
      incr i
    }
    return $count
  }
  # The ports of one side at distinct slots: wanted holds {port coordinate} pairs, slots the free
  # slots' coordinates in increasing order (at least as many). The ports keep the order of their
  # coordinates (ties by name) and take the slots of least total distance from them; returns a
  # flat list of port and slot. With the slots counted from the first, port i of the order at
  # slot k(i) = b(i) + i, the b(i) must not decrease: the least sum of |b(i) - (u(i) - i)|, u(i) a
  # port's coordinate in slots, is the isotonic regression under absolute error, found by pooling
  # adjacent runs whose medians fall out of order and then held to the slots there are (b from 0
  # to the slots left over). That is exact for slots a pitch apart; around a slot in use the
  # distances in slots stand for those in microns.
  proc ordered_slots {wanted slots} {
    set n [llength $wanted]
    set m [llength $slots]
    if {$n == 0} { return {} }
    if {$n > $m} { error "ordered_slots: $n ports for $m slots" }
    set order [lsort -real -index 1 [lsort -index 0 $wanted]]
    # Runs of the order: {first count b values}, the values sorted.
    set runs {}
    set i 0
    foreach entry $order {
      set t [lindex $entry 1]
      if {$m == 1} {
        set u 0.0
      } else {
        set j [lsearch -bisect -real $slots $t]
        if {$j < 0} { set j 0 } elseif {$j > $m - 2} { set j [expr {$m - 2}] }
        set a [lindex $slots $j]
        set u [expr {$j + double($t - $a) / ([lindex $slots [expr {$j + 1}]] - $a)}]
      }
      set values [list [expr {$u - $i}]]
      set median [median_step $values]
      set first $i
      while {[llength $runs] > 0} {
        lassign [lindex $runs end] pfirst - pb pvalues
        if {$pb <= $median} { break }
        set first $pfirst
        set values [lsort -real [concat $pvalues $values]]
        set median [median_step $values]
        set runs [lrange $runs 0 end-1]
      }
      lappend runs [list $first [llength $values] $median $values]
      incr i
    }
    set result {}
    foreach run $runs {
      lassign $run first count b
      if {$b < 0} { set b 0 } elseif {$b > $m - $n} { set b [expr {$m - $n}] }
      for {set i $first} {$i < $first + $count} {incr i} {
        lappend result [lindex $order $i 0] [lindex $slots [expr {$b + $i}]]
      }
    }
    return $result
  }
  # The whole number of least total distance from values (sorted): one between the medians when
  # there is one, else the nearer of the two around them (the lower of two as near).
  proc median_step {values} {
    set count [llength $values]
    set lower [lindex $values [expr {($count - 1) / 2}]]
    set upper [lindex $values [expr {$count / 2}]]
    set c [expr {int(ceil($lower))}]
    if {$c <= $upper} { return $c }
    set f [expr {$c - 1}]
    set below 0.0
    set above 0.0
    foreach v $values {
      set below [expr {$below + abs($f - $v)}]
      set above [expr {$above + abs($c - $v)}]
    }
    return [expr {$above < $below ? $c : $f}]
  }
  # The free slot of side s nearest slot k0 within kmin..kmax (the upper one of two as near), or
  # empty; the paths through the used slots are shortened on the way.
  proc free_slot {upname dnname s k0 kmin kmax} {
    upvar 1 $upname up $dnname dn
    # The two walks written out: an array named by a variable is looked up by name at every
    # access, the arrays named in the code are the procedure's own.
    set k $k0
    set path {}
    while {[info exists up($s,$k)]} {
      lappend path $k
      set k $up($s,$k)
    }
    foreach step $path { set up($s,$step) $k }
    set a $k
    set k $k0
    set path {}
    while {[info exists dn($s,$k)]} {
      lappend path $k
      set k $dn($s,$k)
    }
    foreach step $path { set dn($s,$step) $k }
    set b $k
    if {$a > $kmax} { return [expr {$b >= $kmin ? $b : ""}] }
    if {$b < $kmin} { return $a }
    return [expr {$a - $k0 <= $k0 - $b ? $a : $b}]
  }
  # The step "pins to the placed cells": the pins moved to the cells where detailed placement
  # left them, and back where that is no shorter.
  proc pins_to_placed_cells {} {
    global place_flow logs
    variable pins_before
    set place_flow(hpwl,placed) $place_flow(hpwl,detailed)
    set place_flow(pins_placed) [pins_from_cells [file join $logs pins_to_placed_cells.def]]
    set wire [lindex [regexp -all -inline {THPWL\) = ([0-9.]+)} [printed report_placement_HPWL]] end]
    if {$place_flow(pins_placed) > 0 && $wire ne "" && $wire < $place_flow(hpwl,detailed)} {
      set place_flow(hpwl,placed) $wire
      return
    }
    foreach pin $pins_before {
      lassign $pin name x y
      set_port_location -coordinate [list $x $y] $name -forcecoordinates
    }
    set place_flow(pins_placed) 0
    report_placement_HPWL
  }
  # Cells whose library cell has no size (a cell the timing library brought that no LEF macro
  # gives) would be skipped by the spreading and lost on the rows: refused before the floorplan,
  # with the cells and how many of each the netlist uses. The components are listed only when
  # the library has such a cell.
  proc sized_cells {} {
    set unsized {}
    foreach {- cell w h} [regexp -all -inline -line {^Cell: (\S+) \(([0-9.]+), ([0-9.]+)\)} [printed list_library_info]] {
      if {$w == 0 || $h == 0} { lappend unsized $cell }
    }
    set unsized [lsort -unique $unsized]
    if {$unsized eq ""} { return }
    set uses {}
    foreach {- cell} [regexp -all -inline -line {^Library Cell Type: (\S+)$} [printed list_components]] {
      if {[lsearch -exact -sorted $unsized $cell] >= 0} { dict incr uses $cell }
    }
    if {[dict size $uses] == 0} { return }
    set count 0
    set listed {}
    foreach cell [lsort [dict keys $uses]] {
      incr count [dict get $uses $cell]
      lappend listed "$cell ([dict get $uses $cell])"
    }
    error "ERROR: place_flow.tcl: the LEF gives no size (no MACRO with a SIZE) to the library cells of $count\
      component[expr {$count == 1 ? "" : "s"}]: [join $listed {, }]. Load a LEF with their macros before the netlist."
  }
  proc grouped {x} {
    set s [format %.0f $x]
    while {[regsub {^(-?[0-9]+)([0-9]{3})} $s {\1,\2} s]} {}
    return $s
  }
}

if {$lef ne "" || $verilog ne ""} {
  placeflow::step "load LEF and netlist" {
    if {$lef ne ""} {
      load_lef $lef
    }
    if {$pin_layers eq "" && $lef ne ""} { set place_flow(pin_layers) [placeflow::lef_pin_layers] }
    if {$place_flow(pin_layers) ne ""} { set_toplevelpinlayers $place_flow(pin_layers) }
    if {$verilog ne ""} { load_verilog $verilog }
  } { placeflow::logged {([0-9]+) Gate-Level Instances} }
}

# The top-level pins. A single-module floorplan deals the ports round the four sides, filling each
# side from its middle one layer pitch apart; the nets then pull the cells onto the lines between
# the sides' middles. The pitch multipliers spread each side's share of the ports over the whole
# side instead (the layer pitches as the first placement derived them).
# The floorplan and the pins dealt round it are kept as scripts: the pins placed from the cells
# go back to them where they do not pay (below).
set placeflow::floorplan {
  set_maxthreads $threads
  if {$corewidth ne ""} {
    initialise_floorplan -corewidth $corewidth -coreheight $coreheight -exactcore
  } else {
    initialise_floorplan -utilisation $utilisation -aspectratio 1
  }
  set_pitchmultipliers {1 1}
  reset_layers_info
  io_place
  report_area
}
placeflow::step "floorplan" "placeflow::sized_cells; $placeflow::floorplan" {
  set place_flow(cells) [placeflow::logged {Total Cells = ([0-9]+)}]
  set place_flow(core) [placeflow::logged {Setting Core Dimensions to \(([0-9.]+, [0-9.]+)\)}]
  set place_flow(utilisation) [placeflow::logged {Setting \(Effective\) Utilisation to ([0-9.]+)%}]
  set place_flow(ports) [placeflow::logged {Starting Top-Level Pin Placement for ([0-9]+) Top-Level Pins}]
  set place_flow(rowheight) [placeflow::logged {LEF Placement Selected Site: \S+ \([0-9.]+ x ([0-9.]+)\)}]
  # A core given exactly is covered by its nearest whole number of rows and of sites, as many as
  # the die holds: a core that is not a whole number of them is either passed by its rows or,
  # where the die has no room, not covered to its edge.
  if {$corewidth ne ""} {
    set sitewidth [placeflow::logged {LEF Placement Selected Site: \S+ \(([0-9.]+) x [0-9.]+\)}]
    foreach {var size unit what} [list coreheight $coreheight $place_flow(rowheight) rows \
                                     corewidth $corewidth $sitewidth sites] {
      set n [expr {round(double($size) / $unit)}]
      if {$unit > 0 && $n * $unit > $size + 1e-6} {
        puts "FAILED"
        error "ERROR: place_flow.tcl: $var $size um is covered by $n $what of $unit um,\
          [format %.3f [expr {$n * $unit}]] um, past the core: set it to a whole number of $what\
          ([format %.3f [expr {($n - 1) * $unit}]] or [format %.3f [expr {$n * $unit}]] um)."
      }
    }
  }
  # The rows of the core: its nearest whole numbers of rows and sites (none past it, above).
  # Cells of more area than theirs can never stand in them, however the core compares with the
  # cells: refused here, with both areas, before any placement. The log gives the cells' area to
  # two decimals: rows the cells fill exactly can hold up to half a hundredth less than it says.
  set cellarea [placeflow::logged {Top-Level Module Area = ([0-9.]+)um\^2}]
  set sitewidth [placeflow::logged {LEF Placement Selected Site: \S+ \(([0-9.]+) x [0-9.]+\)}]
  lassign [split [string map {" " ""} $place_flow(core)] ,] corew coreh
  if {$sitewidth > 0 && $place_flow(rowheight) > 0} {
    set rowsarea [expr {round($corew / $sitewidth) * $sitewidth * round($coreh / $place_flow(rowheight)) *
                        $place_flow(rowheight)}]
    if {$cellarea - 0.005 > $rowsarea * (1.0 + 1e-9) + 1e-6} {
      puts "FAILED"
      error [format "ERROR: The Cells' Area (%.3f um^2) is larger than the Core's Rows' Area (%.3f um^2, a %.3f x %.3f\
        Core at %.0f%% Utilisation): the Cells cannot be placed in it. Initialise the Floorplan with a lower\
        Utilisation or a larger Core." $cellarea $rowsarea $corew $coreh [expr {100.0 * $cellarea / $rowsarea}]]
    }
  }
  # Without layers in the LEF no pitch is derived, and the multipliers would change nothing.
  if {![regexp {Effective Horizonal \S+ Pitch is ([0-9.]+), Vertical \S+ Pitch is ([0-9.]+)} [placeflow::logtext] \
          -> place_flow(pitchh) place_flow(pitchv)]} {
    set place_flow(pitchh) 0
    set place_flow(pitchv) 0
  }
  # The pins' grid at the layers' own pitch, for the pins placed from the cells: per pair {offset
  # pitch}, West and East (horizontal layer) first; empty when the log does not give it.
  set place_flow(pingrid) {}
  set text [placeflow::logtext]
  if {[regexp {Horizontal Pin Layer \S+, Minimum y Pin Spacing, Pin Offset: \([0-9.]+, ([0-9.]+)\)} $text -> oh] &&
      [regexp {Horizontal Pin Layer \S+ Effective Pitch: ([0-9.]+)} $text -> ph] &&
      [regexp {Vertical Pin Layer \S+, Minimum x Pin Spacing, Pin Offset: \([0-9.]+, ([0-9.]+)\)} $text -> ov] &&
      [regexp {Vertical Pin Layer \S+ Effective Pitch: ([0-9.]+)} $text -> pv] && $ph > 0 && $pv > 0} {
    set place_flow(pingrid) [list [list $oh $ph] [list $ov $pv]]
  }
  format "core %s um, utilisation %s %%" [string map {", " " x "} $place_flow(core)] $place_flow(utilisation)
}
set placeflow::dealpins {
  # Per side ceil(ports / 4) pins and a free pitch at the ends; the West and East sides take the
  # horizontal layer's pitch along the core height, South and North the vertical one's along
  # its width.
  # A side too short for its share at the layer's own pitch (a wide or a tall core) holds what it
  # can, and the other two sides share the rest: spread for a quarter each, they would lack the
  # slots for it.
  lassign [split [string map {" " ""} $place_flow(core)] ,] corew coreh
  set share [expr {($place_flow(ports) + 3) / 4}]
  set sharew $share
  set shares $share
  if {$place_flow(pitchh) > 0 && $place_flow(pitchv) > 0} {
    set fitw [expr {int($coreh / $place_flow(pitchh))}]
    set fits [expr {int($corew / $place_flow(pitchv))}]
    if {$fitw < $share} {
      set sharew $fitw
      set shares [expr {($place_flow(ports) - 2 * $fitw + 1) / 2}]
    } elseif {$fits < $share} {
      set shares $fits
      set sharew [expr {($place_flow(ports) - 2 * $fits + 1) / 2}]
    }
  }
  set mx [expr {$place_flow(pitchv) > 0 ? int($corew / ($shares + 1) / $place_flow(pitchv)) : 1}]
  set my [expr {$place_flow(pitchh) > 0 ? int($coreh / ($sharew + 1) / $place_flow(pitchh)) : 1}]
  if {!$spread_pins || $place_flow(pitchh) == 0} { set mx 1; set my 1 }
  set_pitchmultipliers [list [expr {$mx > 1 ? $mx : 1}] [expr {$my > 1 ? $my : 1}]]
  reset_layers_info
  io_place
  if {$placeflow::order ne ""} { set place_flow(pins_order) [placeflow::pins_in_order {*}$placeflow::order] }
}
# Where the pins are placed from the cells later, the ports are dealt round the core in a
# connectivity order of their nets instead (connectivity_order). The nets come from a DEF, which
# is saved only once a cell has a place: one cell is put at the origin for it, and the
# floorplan made again puts it back.
set place_flow(pins_order) 0
set placeflow::order {}
placeflow::step "pins" {
  if {$pins_from_cells && $place_flow(ports) > 0 && $place_flow(pingrid) ne "" && $place_flow(cells) > 0} {
    set_component_location -coordinate {0 0} [lindex [get_components] 0]
    set placeflow::order [placeflow::connectivity_order [file join $logs pins_order.def]]
    eval $placeflow::floorplan
  }
  eval $placeflow::dealpins
} {
  if {$place_flow(pins_order) > 0} {
    format "%s top-level pins in a connectivity order round the core" $place_flow(ports)
  } elseif {[regexp {Effective Horizonal \S+ Pitch is ([0-9]+\.[0-9]+), Vertical \S+ Pitch is ([0-9]+\.[0-9]+)} \
         [placeflow::logtext] -> h v]} {
    format "%s top-level pins, %s um apart on the sides (%s um at the top and bottom)" $place_flow(ports) $h $v
  } else {
    format "%s top-level pins" $place_flow(ports)
  }
}

# The pins are placed from the cells (below) where there are pins and a grid to put them on.
set placeflow::pins_next [expr {$pins_from_cells && $place_flow(ports) > 0 && $place_flow(pingrid) ne ""}]
# Bound-to-bound wirelength rounds from the core centre, then force-directed spreading with the
# conjugate-gradient solver and the density potential solved by FFT. A gentle first spreading
# step (0.5 % of the core) and a bound on each solve's moves (10 % of the core) keep the
# wirelength that the first rounds won.
placeflow::step "global placement" {
  set_global_place_targetmovecoremultiplier {0.005 0.005}
  set_global_place_uppermoveboundcoremultiplier {0.1 0.1}
  set_global_place_overlapmetricexit $overlap_exit
  # The conjugate-gradient solves of a design of 40,000 cells or more are preconditioned by the
  # diagonal (Jacobi), whose application the solver's threads share; the incomplete Cholesky
  # factor is formed and applied on one thread a system (its level sets are a few hundred rows
  # wide), which on big_osu018 held 6 of the 8 threads idle for over half the CPU time. Smaller
  # systems are solved on one or two threads anyway, and keep the factor. The choice follows the
  # design alone, so the placement is the same at any thread count.
  if {$preconditioner eq "auto"} {
    set place_flow(preconditioner) [expr {$place_flow(cells) >= 40000 ? 1 : 3}]
  } else {
    set place_flow(preconditioner) $preconditioner
  }
  set_global_place_cgsolverpreconditionertype $place_flow(preconditioner)
  # The density bins: the built-in count, the square root of the cell count each way (set here
  # too, as a setting once made stays for the next run). In a core packed to 90 % or more the rows
  # have no room to spare, and bins that straddle the row boundaries let the spreading leave rows
  # alternately over and under full (on the adder 0.87 and 1.12 of their length), which the
  # legaliser then pays for; there a whole number of bins fits a row (or of rows a bin).
  # A core more than twice as wide as high (or high as wide) shares the count between the two
  # ways as its sides: square counts there make bins many times longer one way than the other
  # (on i2c in 1150.9 x 80 um, 41 um wide and 2.9 um high), and the spreading stalls far above its
  # exit. The spreading takes 5 bins each way at least (fewer are refused).
  set nx [expr {$place_flow(cells) > 0 ? round(sqrt($place_flow(cells))) : 1}]
  set ny $nx
  lassign [split [string map {" " ""} $place_flow(core)] ,] corew coreh
  if {$corew > 2 * $coreh || $coreh > 2 * $corew} {
    set nx [expr {round(sqrt($place_flow(cells) * $corew / $coreh))}]
    set ny [expr {round(sqrt($place_flow(cells) * $coreh / $corew))}]
  }
  if {$nx < 5} { set nx 5 }
  if {$ny < 5} { set ny 5 }
  if {$gp_bins ne "auto"} {
    set place_flow(bins) $gp_bins
  } elseif {$place_flow(utilisation) < 90} {
    set place_flow(bins) [list $nx $ny]
  } else {
    set rows [expr {round($coreh / $place_flow(rowheight))}]
    if {$rows < 1} { set rows 1 }
    set r [expr {double($ny) / $rows}]
    set ny [expr {$r >= 1 ? $rows * round($r) : round($rows / round(1.0 / $r))}]
    # The fewest whole bins a row (or rows a bin) that make 5.
    if {$ny < 5} { set ny [expr {$rows >= 5 ? $rows : $rows * int(ceil(5.0 / $rows))}] }
    set place_flow(bins) [list $nx $ny]
  }
  set_global_place_binnum $place_flow(bins)
  # With the diagonal as preconditioner a solve takes hundreds of iterations to the built-in
  # residual bound (1e-5, absolute), with the incomplete Cholesky factor a dozen or so. The
  # diagonal's solves stop at 0.01 or after 50 iterations, whichever comes first: the next
  # spreading step starts from where the solve stopped, so the early solves need not converge.
  # On big_osu018 that took the loop's CPU time from 614 s to 163 s and the wirelength after
  # every step 0.2 % to 0.4 % down; after 25 iterations it came out 5 % longer. The factor's solves
  # keep the built-in bounds: below 40,000 cells the solves cost little, and the legal
  # wirelength in a packed core moves by up to 2 % with any change of the global placement's
  # bits (the adder on graywolf's core: 1.8 % longer at 0.01).
  if {$cg_exit eq "auto"} {
    set place_flow(cg_exit) [expr {$place_flow(preconditioner) == 1 ? 0.01 : 1e-5}]
  } else {
    set place_flow(cg_exit) $cg_exit
  }
  if {$cg_iterations eq "auto"} {
    set place_flow(cg_iterations) [expr {$place_flow(preconditioner) == 1 ? 50 : 4000}]
  } else {
    set place_flow(cg_iterations) $cg_iterations
  }
  set_global_place_cgerrorexitcondition $place_flow(cg_exit)
  set_global_place_cgmaxiterations $place_flow(cg_iterations)
  # The incomplete Cholesky factor's drop tolerance. Every spreading iteration's systems are new,
  # so each solve makes its factor, serially, and at the built-in 0.001 the fill of the wide
  # nets' rows made the factorisation most of a solve (the arbiter: 4.3 s of factors against
  # 1.6 s of iterations, 5.3 iterations a solve). A coarser factor costs a few iterations more
  # and far less to make; the solves still stop at the same residual bound.
  if {$cg_droptol eq "auto"} {
    set place_flow(cg_droptol) [expr {$place_flow(preconditioner) == 3 ? 0.03 : 0.001}]
  } else {
    set place_flow(cg_droptol) $cg_droptol
  }
  set_global_place_cgicholdroptolerance $place_flow(cg_droptol)
  # The continuation rule of the head comment. An incremental run starts its loop afresh (the
  # gentle first step, new weights) from the positions the last one left: on the multiplier at
  # graywolf's core, 40 iterations and an incremental run to the exit took 94 iterations in all
  # and gave a global placement 0.4 % longer than one run of 97.
  placeflow::global_place_run [expr {$placeflow::pins_next ? $pins_gp_iterations : 0}]
  report_placement_HPWL
  if {$step_defs} { save_def -nets [file rootname $def_out].global.def }
} {
  set place_flow(hpwl,global) [placeflow::hpwl]
  format "HPWL %s um, overlap %s (exit %s), %d iterations in %d run%s" [placeflow::grouped $place_flow(hpwl,global)] \
    $place_flow(overlap) $place_flow(overlap_bound) $place_flow(iterations) $place_flow(gp_runs) \
    [expr {$place_flow(gp_runs) > 1 ? "s" : ""}]
}
# A placement that did not spread would be carried across the core by the legaliser.
placeflow::refuse_unspread

# The pins dealt in the connectivity order know nothing of where the cells went. From the first
# global placement each pin moves to a free slot near the cells of its net (pins_from_cells
# above), and the cells are placed again from the core centre, to the overlap exit. A round
# that goes on from the placement in hand instead (global_place -incremental, the pins moved)
# does not move at all, as that placement already meets the exit; with the exit lowered to 0.05
# or 0.07 for the round it ran 106 or 43 iterations on the multiplier at graywolf's core, and the
# cells, spread once, hardly followed their pins: 6.3 and 6.7 % more detailed cell-pin wire on
# the multiplier, 2.7 and 2.6 % on sqrt. The first placement may stop short of its exit, after
# pins_gp_iterations spreading iterations: on
# the multiplier and sqrt at graywolf's cores, after 45 (an overlap of 0.52 and 0.54, of the 96
# and 102 iterations a placement to the exit takes there) the first placement costs 0.58x and
# 0.60x the second's CPU time, against 1.0x, but the final cell-pin wire (the legal placement
# refined) came out 1.0 % shorter on the multiplier and 1.2 % longer on sqrt, 0.2 % shorter on
# the adder and mem_ctrl, and 1.5 % longer on picorv32 at 70 %; after 30 or 10 iterations
# longer still. The recommended setting runs it to the exit.
# The new pins stay only when the second placement's wirelength (report_placement_HPWL, the pins
# counted), where its overlap first came down to the overlap the first one ended at, is the
# shorter; both figures are in the step's log (pins_try). Else the floorplan and the dealt pins
# are made again and the cells placed from there to the exit: a global placement depends on where
# the cells stand when it starts, and a new floorplan puts them back where the first one started,
# so this is the first placement again, to the bit. So it is when no pin moves.
# The connectivity order first: on the EPFL adder io_place's sides dealt in turn put the bits'
# ports on the four sides by turns, the first placement folds the carry chain from side to side
# and the pins from the cells keep the fold (15,970 um of detailed cell-pin wire on graywolf's
# core); dealt in the order, 10,908 um. Tried from the first placement instead, beside the pins
# from the cells and in further rounds of them, it cost up to 19 global placements.
set place_flow(pins) dealt
set place_flow(pins_moved) 0
set place_flow(pin_rounds) 0
if {$placeflow::pins_next} {
  placeflow::step "pins from the cells" {
    placeflow::pins_again
    report_placement_HPWL
    if {$step_defs} { save_def -nets [file rootname $def_out].global.def }
  } {
    set place_flow(hpwl,global) [placeflow::hpwl]
    if {$place_flow(pins) eq "fromcells"} {
      format "HPWL %s um (%s with the pins dealt), %d pins moved" \
        [placeflow::grouped $place_flow(hpwl,global)] [placeflow::grouped $place_flow(hpwl,dealt)] \
        $place_flow(pins_moved)
    } else {
      format "HPWL %s um, the pins dealt kept (%s with %d moved to the cells)" [placeflow::grouped $place_flow(hpwl,global)] \
        [placeflow::grouped $place_flow(hpwl,fromcells)] $place_flow(pins_moved)
    }
  }
  placeflow::refuse_unspread
}

# Each cell goes to the subrow where it costs least: with room in the rows, 0.1 of its displacement
# and 0.9 of the wirelength it adds; in a core packed to 90 % or more, 0.75 of its displacement
# (a larger wirelength share sends cells further there). A packed core can leave a cell no row
# with room at one weight and not at another; the legaliser then restores the placement, and the
# next weight of the list (0.9, then displacement alone) is tried.
# On a full core the legaliser moves nearly every cell a little, mostly along its row: on
# graywolf's cores the moves along the rows alone add 85 to 92 % of the cell-pin wire it adds
# (adder, multiplier, sqrt; on mem_ctrl more than all of it), the cells carried more than three
# rows 0.05 to 1.6 % of the global placement's wire, and its last pass (cells no row took) 76 um
# on the adder and 8 on sqrt. Each cell's move is priced alone. detail_place_refine then takes
# back what the moves cost the nets together (swaps of cells of one width, reorders of three
# neighbours, moves into gaps, cells mirrored about their vertical axis, each kept only when the
# cell-pin wire falls): the legal wire ends 2 to 11 % below the global placement's on those cores,
# where it was 1.6 to 15.5 % above.
placeflow::step "legalisation" {
  if {$lg_displacementweight eq "auto"} {
    set place_flow(displacementweights) [expr {$place_flow(utilisation) < 90 ? 0.1 : {0.75 0.9 1.0}}]
  } else {
    set place_flow(displacementweights) $lg_displacementweight
  }
  # Each failed weight's cause is kept: the legaliser's ERROR lines (the cells it found no room
  # for, then what it did), the first three and the last where there are more, and its result;
  # the flow's error names them all.
  set causes {}
  foreach w $place_flow(displacementweights) {
    set place_flow(displacementweight) $w
    set_legalisation_displacementweight $w
    set said [placeflow::printed {set failed [catch {legalise_components -order 0 -blockagesmethod $lg_method} msg]}]
    if {!$failed} { break }
    set errors [regexp -all -inline -line {^ERROR: .*$} $said]
    if {[lsearch -exact $errors $msg] < 0} { lappend errors $msg }
    if {[llength $errors] > 4} {
      set errors [list {*}[lrange $errors 0 2] "(and [expr {[llength $errors] - 4}] more ERROR lines)" [lindex $errors end]]
    }
    lappend causes "at $w: [join $errors { }]"
    if {$w eq [lindex $place_flow(displacementweights) end]} {
      error "ERROR: Legalisation Failed at every displacement weight tried ($place_flow(displacementweights)):\
        [join $causes {; }]"
    }
  }
  detail_place_refine
  report_placement_HPWL
  if {$step_defs} { save_def -nets [file rootname $def_out].legal.def }
} {
  set place_flow(hpwl,legal) [placeflow::hpwl]
  format "HPWL %s um" [placeflow::grouped $place_flow(hpwl,legal)]
}

# A density grid whose bins may fill completely; only moves that pay are kept. A cell's
# candidates are the sites of the bins around its optimal region, so the bins hold about 75
# cells each (at least 20 x 20 bins, as on the EPFL designs of up to 30,000 cells): with a grid
# of fixed size a larger design's cells would get larger windows, and the work a cell costs would
# grow with the design. The first small pass ends the run, a pass being small below one part
# in 2,000 of the legal wirelength (or the built-in 100 um where that is more): on big_osu018 at
# 70 % the passes gain 192,274, 61,599, 23,836 and 11,710 um, and the eight after the fourth
# another 12,993 um (0.05 % of the wirelength) for 58 s of CPU, against 33 s for the four. A
# cell tries every site of its window, not every fifth: 0.1 to 0.7 % shorter on the EPFL
# designs at their own cores and at 70 %, for 0.4 s (multiplier) to 0.9 s (sqrt) more CPU.
# The moves are priced by the nets' spans over their cells alone (set_detail_place_dptoplevelpins
# 0; a cell counts at its centre): with the top-level pins counted too, a move could shorten a
# pin's net by more than it lengthened the nets between cells, and on i2c, mem_ctrl and big at
# 70 % the cell pins' wirelength grew by 1.4, 3.1 and 1.6 % while the placer's measure shrank.
# The figure the step prints is still report_placement_HPWL's, the top-level pins counted.
# The chain moves price a cell at its centre; the refinement after them prices the pins where
# they are, as after legalisation, and takes back what the centres' measure missed.
placeflow::step "detailed placement" {
  set place_flow(dpbins) [expr {round(sqrt($place_flow(cells) / 75.0))}]
  if {$place_flow(dpbins) < 20} { set place_flow(dpbins) 20 }
  set_detail_place_density_bins_constraints -horizontal $place_flow(dpbins) -vertical $place_flow(dpbins) -target 1.0
  set_detail_place_dplocationsextractionstep 1
  set_detail_place_dpacceptbadmoves 0
  set_detail_place_dpcostimprovementterminalcondition \
    [expr {5e-4 * $place_flow(hpwl,legal) > 100.0 ? 5e-4 * $place_flow(hpwl,legal) : 100.0}]
  set_detail_place_dpmaxiterationsunderthreshold 1
  set_detail_place_dptoplevelpins 0
  detail_place -optmode 0
  detail_place_refine
  report_placement_HPWL
} {
  set place_flow(hpwl,detailed) [placeflow::hpwl]
  format "HPWL %s um" [placeflow::grouped $place_flow(hpwl,detailed)]
}

# The cells were placed for the pins where the last global placement had them, and they have
# moved since, some far: each pin goes once more to the free slot nearest the cells of its net,
# now as they stand, and the cells stay. The pins stay there only when the wirelength
# (report_placement_HPWL, the pins counted) is the shorter, else they go back. At graywolf's
# cores that took the wire with the pins (as a router connects them, the cells' pins and the
# top-level pins) 8.9 % down on i2c, 7.9 % on the adder, 4.6 % on voter, 2.6 % on the arbiter and
# 1.5 and 0.7 % on the multiplier and sqrt, for a tenth of a second; the wire between cells does
# not change.
if {$placeflow::pins_next} {
  placeflow::step "pins to the placed cells" {
    placeflow::pins_to_placed_cells
  } {
    format "HPWL %s um, %d pins moved" [placeflow::grouped $place_flow(hpwl,placed)] $place_flow(pins_placed)
  }
}

# The check answers 1 for a legal placement; an illegal one (its cells listed in the step's log)
# stops the flow before the DEF is written.
placeflow::step "check legality, write DEF" {
  if {![check_placement_is_legal]} { error "ERROR: The placement is not legal; no DEF is written." }
  save_def -nets $def_out
} {
  set place_flow(legal) legal
  format "%s, %s" $place_flow(legal) $def_out
}
