# The program starts itself again, before anything else, with the allocator's large pages and
# sleeping OpenMP threads, each unless the environment sets it; the user's own settings stay.
source tests/common/script_helpers.tcl

set tmp $env(TALVO_TEST_TMP)
set probe [open $tmp/settings.tcl w]
puts $probe {foreach name {GLIBC_TUNABLES OMP_WAIT_POLICY GOMP_SPINCOUNT} {
  puts "SETTING $name=[expr {[info exists ::env($name)] ? $::env($name) : "-"}]"
}}
close $probe

# What a run started with `env` and these changes sees.
proc settings {args} {
  set log [exec env -u GLIBC_TUNABLES -u OMP_WAIT_POLICY -u GOMP_SPINCOUNT {*}$args [talvo_binary] -no_gui \
               -qamode -f $::tmp/settings.tcl < /dev/null]
  set seen {}
  foreach line [split $log \n] { if {[regexp {^SETTING (.*)$} $line -> s]} { lappend seen $s } }
  return $seen
}

foreach {given expected} {
  {}
  {GLIBC_TUNABLES=glibc.malloc.hugetlb=1 OMP_WAIT_POLICY=passive GOMP_SPINCOUNT=-}
  {GLIBC_TUNABLES=glibc.malloc.hugetlb=0}
  {GLIBC_TUNABLES=glibc.malloc.hugetlb=0 OMP_WAIT_POLICY=passive GOMP_SPINCOUNT=-}
  {OMP_WAIT_POLICY=active}
  {GLIBC_TUNABLES=glibc.malloc.hugetlb=1 OMP_WAIT_POLICY=active GOMP_SPINCOUNT=-}
  {GOMP_SPINCOUNT=1000}
  {GLIBC_TUNABLES=glibc.malloc.hugetlb=1 OMP_WAIT_POLICY=- GOMP_SPINCOUNT=1000}
  {GLIBC_TUNABLES=glibc.malloc.hugetlb=0 OMP_WAIT_POLICY=active}
  {GLIBC_TUNABLES=glibc.malloc.hugetlb=0 OMP_WAIT_POLICY=active GOMP_SPINCOUNT=-}
} {
  expect_equal "settings after {$given}" [settings {*}$given] $expected
}
puts "runtime settings: ok"
