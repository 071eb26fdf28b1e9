# Fails unless the suites CTest runs of EXE (SUITES, read from its sources) are every
# suite the executable itself lists: a suite the sources' reading missed would never run.
execute_process(COMMAND ${EMULATOR} ${EXE} --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 100)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed: ${result}")
endif()
# A list of lines: the parameters printed after the tests may hold ';', '[' and ']',
# which a CMake list would take for its own.
string(REGEX REPLACE "[];[\r]" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(listed)
foreach(line IN LISTS lines)
  # Suite lines start in the first column: "Suite." or "Prefix/Suite.  # comment".
  if(line MATCHES "^([A-Za-z0-9_]+/)?([A-Za-z0-9_]+)\\.")
    list(APPEND listed ${CMAKE_MATCH_2})
  endif()
endforeach()
list(REMOVE_DUPLICATES listed)
set(missed ${listed})
list(REMOVE_ITEM missed ${SUITES})
set(absent ${SUITES})
list(REMOVE_ITEM absent ${listed})
if(missed OR absent OR NOT listed)
  message(FATAL_ERROR "suites listed by the executable but not run: '${missed}'; "
                      "run but not listed: '${absent}'")
endif()
list(LENGTH listed count)
message(STATUS "${count} suites, each run by its own CTest test")
