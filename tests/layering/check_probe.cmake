# Runs one of the checks of the tree (cycles.cmake, includes.cmake) on a
# case of its own and judges the run by its exit status, its standard
# output and its standard error, each on its own.
#   cmake -DCHECK=<script> "-DDEFINITIONS=NAME=VALUE;..." [-DREPORT=line] -P check_probe.cmake
# The definitions are handed to the check. Without REPORT the case must
# pass in silence; with it, the check must fail and its standard error
# begin with that line.
set(definitions "")
foreach(definition IN LISTS DEFINITIONS)
  list(APPEND definitions "-D${definition}")
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} ${definitions} -P ${CHECK}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT out STREQUAL "")
  message(FATAL_ERROR "standard output should be empty, but holds:\n${out}")
endif()
if(NOT DEFINED REPORT OR REPORT STREQUAL "")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${DEFINITIONS} should pass, but the check exited with ${status}:\n${err}")
  endif()
  if(NOT err STREQUAL "")
    message(FATAL_ERROR "${DEFINITIONS} passed with complaints on standard error:\n${err}")
  endif()
  return()
endif()
if(status EQUAL 0)
  message(FATAL_ERROR "${DEFINITIONS} passed, but should be reported as \"${REPORT}\"")
endif()
list(JOIN REPORT "\n" report)
string(FIND "${err}" "${report}\n" at)
if(NOT at EQUAL 0)
  message(FATAL_ERROR "${DEFINITIONS}: standard error should begin with \"${report}\", but is:\n${err}")
endif()
