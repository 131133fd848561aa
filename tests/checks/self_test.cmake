# Runs `corvane --self-test` with a private temporary folder and requires the
# whole contract: exit status 0, nothing on standard error, 44 PASS lines,
# "44 checks passed." as the last line, and no temporary root left behind.
#   cmake -DCORVANE=<program> -DWORK_DIR=<scratch folder> -P self_test.cmake

if(NOT CORVANE OR NOT WORK_DIR)
  message(FATAL_ERROR "CORVANE and WORK_DIR must be set")
endif()

set(tmp "${WORK_DIR}/tmp")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${tmp}")

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env "TMPDIR=${tmp}" "${CORVANE}" --self-test
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)

message("${out}")
set(problems "")
if(NOT status STREQUAL "0")
  list(APPEND problems "exit status ${status}, expected 0")
endif()
if(NOT err STREQUAL "")
  list(APPEND problems "standard error was not empty:\n${err}")
endif()

if(NOT out MATCHES "\n$")
  list(APPEND problems "standard output does not end with a line feed")
endif()
string(REGEX REPLACE "\n$" "" body "${out}")
string(REPLACE ";" "\\;" body "${body}")
string(REPLACE "\n" ";" lines "${body}")
list(LENGTH lines count)
if(count EQUAL 0)
  list(APPEND problems "no output")
else()
  list(POP_BACK lines last)
  if(NOT last STREQUAL "44 checks passed.")
    list(APPEND problems "last line is \"${last}\", expected \"44 checks passed.\"")
  endif()
  set(passes 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "^PASS .")
      math(EXPR passes "${passes} + 1")
    else()
      list(APPEND problems "unexpected line \"${line}\"")
    endif()
  endforeach()
  if(NOT passes EQUAL 44)
    list(APPEND problems "${passes} PASS lines, expected 44")
  endif()
endif()

file(GLOB leftovers LIST_DIRECTORIES true "${tmp}/*")
if(leftovers)
  list(APPEND problems "left in the temporary folder: ${leftovers}")
endif()

if(problems)
  list(JOIN problems "\n" text)
  message(FATAL_ERROR "${text}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
