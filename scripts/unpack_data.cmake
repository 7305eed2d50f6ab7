# Writes one file of data/ into the build tree: IN ending in .gz unpacked, any other copied, to
# OUT through OUT.part, so that an interrupted or failed build leaves no truncated design behind.
# Usage: cmake -DIN=<file> -DOUT=<file> -P scripts/unpack_data.cmake
get_filename_component(dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
if(IN MATCHES "\\.gz$")
  execute_process(COMMAND gzip -dc "${IN}" OUTPUT_FILE "${OUT}.part" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    file(REMOVE "${OUT}.part")
    message(FATAL_ERROR "could not unpack ${IN} (gzip: ${status})")
  endif()
else()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E copy "${IN}" "${OUT}.part" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not copy ${IN}")
  endif()
endif()
file(RENAME "${OUT}.part" "${OUT}")
