# A loaded library's cell functions as trees and covers, from the console.
load_lib tests/data/boolean/equivalence.lib
list_library_cell_boolean_info NAND2X1 -cofactorvector 3 1 -unateness -expand_min -offset
list_library_cell_boolean_info MUXIS2X1 -recalculate -expand_min_except 1
list_library_cell_boolean_info OR17
if {![catch {list_library_cell_boolean_info NAND2X1 -cofactorvector 3 1 3}]} { error "accepted a long vector" }
if {![catch {list_library_cell_boolean_info NOSUCHCELL}]} { error "accepted an unknown cell" }
