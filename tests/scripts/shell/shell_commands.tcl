# The shell's own commands: their answers, their refusals, and their errors.
set tmp $env(TALVO_TEST_TMP)
source tests/common/script_helpers.tcl

version
puts "hash=[report_commithash]"
if {![regexp {^[0-9a-f]{40}$} [report_commithash]]} { error "revision is not 40 hex digits" }

# Thread limit: values below one are refused and the old value stays.
set_maxthreads 4
if {![catch {set_maxthreads 0}]} { error "set_maxthreads 0 accepted" }
if {![catch {set_maxthreads -3}]} { error "set_maxthreads -3 accepted" }
if {![catch {set_maxthreads many}]} { error "set_maxthreads many accepted" }
report_maxthreads

# Flow steps: six of them, 0..5.
report_flowstep
set_flowstep 5
foreach bad {6 -1 two} {
  if {![catch {set_flowstep $bad}]} { error "set_flowstep $bad accepted" }
}
report_flowstep
set_flowstep 0

# Temporary output directory: a trailing slash is added; a name that looks like a switch is refused.
set_tempoutputdirectory $tmp/scratch
log_output_to_file $tmp/dir.log
report_tempoutputdirectory
close_log_output_file
set f [open $tmp/dir.log]
set reported [read $f]
close $f
if {$reported ne "INFO: Temporary Output Directory currently set as $tmp/scratch/.\n"} { error "reported: $reported" }
if {![file isdirectory $tmp/scratch]} { error "directory not made" }
catch {set_tempoutputdirectory -x} msg
puts "usage: $msg"
if {![catch {set_tempoutputdirectory $tmp/no/such/parent}]} { error "nested directory accepted" }
# An empty name (the filesystem root once the slash is added) and a regular file are no folder:
# refused, and the folder chosen before stays.
set f [open $tmp/plain.txt w]; puts $f text; close $f
foreach {bad why} [list {} "No such file or directory" $tmp/plain.txt "Not a directory"] {
  set message [refused [list set_tempoutputdirectory $bad]]
  if {![string match "*$why*" $message]} { error "set_tempoutputdirectory {$bad}: $message" }
}
set reported [output_of report_tempoutputdirectory]
if {$reported ne "INFO: Temporary Output Directory currently set as $tmp/scratch/.\n"} { error "after refusals: $reported" }

# Log files: plain text, -append, one at a time, close twice.
log_output_to_file $tmp/a.log
puts "first line"
report_maxthreads
if {![catch {log_output_to_file $tmp/b.log}]} { error "second log accepted" }
close_log_output_file
log_output_to_file $tmp/a.log -append
puts "appended line"
close_log_output_file
if {![catch {close_log_output_file}]} { error "close without a log accepted" }
if {[file exists $tmp/b.log]} { error "the refused log was created" }
set f [open $tmp/a.log]
set text [read $f]
close $f
puts "log=[string map {\n | " " _} $text]"
if {[string first "\033" $text] >= 0} { error "colour escapes in the log" }
catch {log_output_to_file -append} msg
puts "usage: $msg"
if {![catch {log_output_to_file $tmp/no/such/dir/x.log}]} { error "unopenable log accepted" }

# Outside programs get the typed words as arguments, never through a shell.
ls "$tmp/a;touch $tmp/injected"
ls "$tmp/`touch $tmp/injected2`"
ls -d $tmp
if {[file exists $tmp/injected] || [file exists $tmp/injected2]} { error "a shell ran the typed words" }
catch {ls a b c} msg
puts "usage: $msg"
catch {more a b c} msg
puts "usage: $msg"

# Manual pages: only a command name selects a page.
man set_maxthreads
if {![catch {man no_such_command}]} { error "man without a page accepted" }
if {![catch {man ../../etc/passwd}]} { error "man with a path accepted" }
catch {man} msg
puts "usage: $msg"
catch {exit now} msg
puts "usage: $msg"
exit
