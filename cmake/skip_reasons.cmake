# Run by ctest after the tests (CTEST_CUSTOM_POST_TEST): prints why each
# skipped test of this run was skipped, which ctest itself does not show.
# A script's test says so in a line "SKIP: why"; GoogleTest writes
# "FILE:LINE: Skipped" and the reason on the line after.
#   cmake -DDIR=BUILD/Testing/Temporary -P skip_reasons.cmake
# ctest writes its log under the .tmp name until it ends.
file(GLOB logs ${DIR}/LastTest.log.tmp)
if(NOT logs)
  return()
endif()
list(GET logs 0 log)
file(STRINGS ${log} lines)
set(name "")
set(reason_next FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9]+/[0-9]+ Test: (.+)$")
    set(name ${CMAKE_MATCH_1})
  elseif(reason_next)
    message("Skipped ${name}: ${line}")
    set(reason_next FALSE)
  elseif(line MATCHES ": Skipped$")
    set(reason_next TRUE)
  elseif(line MATCHES "^SKIP: (.+)$")
    message("Skipped ${name}: ${CMAKE_MATCH_1}")
  endif()
endforeach()
