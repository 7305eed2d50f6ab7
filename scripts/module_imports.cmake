# Writes OUT, a linker dynamic list of the dynamic symbols of the window module MODULE (read with
# NM): the program exports those alone. The module's undefined ones are what it takes from the
# program; its defined ones include the copies of inline functions' statics and of type data that
# the program has too, which must stay one object in the process (the program's, as before). Names
# the program does not define (the toolkit's, the C library's) are in the list too; the linker
# passes over them.
execute_process(COMMAND ${NM} -D ${MODULE} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Cannot list the dynamic symbols of ${MODULE}")
endif()
# The name is the last word of each line.
string(REGEX MATCHALL "[^ \n]+\n" lines "${symbols}")
set(list "{\n")
foreach(line ${lines})
  string(STRIP "${line}" name)
  string(REGEX REPLACE "@.*$" "" name "${name}")
  if(name MATCHES "^[A-Za-z_.$][A-Za-z0-9_.$]*$" AND NOT name MATCHES "^[UwvVWTtBbDdRru]$")
    string(APPEND list "  ${name};\n")
  endif()
endforeach()
string(APPEND list "};\n")
file(WRITE ${OUT}.new "${list}")
# Unchanged contents keep the file's time, so the program is not linked again for nothing.
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUT}.new ${OUT})
file(REMOVE ${OUT}.new)
