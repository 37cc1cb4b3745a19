# Runs the xsdmill command on one golden case and compares what it wrote with the expected
# schema. The target exists beforehand: a success replaces it, a failure leaves it as it was,
# and either way nothing else is left in the case's folder.
#
# -DCOMMAND=|-list (an emulator first under Wine) -DARGS=|-list -DSOURCE=path -DEXPECTED=path
# -DSTATUS=n -DSTDERR=regex -DUNDER_WINE=ON|OFF -DWINE_SKIP=reason -DWORK_DIR=path
if(UNDER_WINE AND NOT WINE_SKIP STREQUAL "")
  message(STATUS "skipped under Wine: ${WINE_SKIP}")
  return()
endif()
string(REPLACE "|" ";" COMMAND "${COMMAND}")
string(REPLACE "|" ";" ARGS "${ARGS}")
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(target ${WORK_DIR}/target.xsd)
set(earlier "an earlier target\n")
file(WRITE ${target} "${earlier}")

set(source_arg ${SOURCE})
set(target_arg ${target})
if(UNDER_WINE)
  # Windows paths, so that the translators see their own path delimiter.
  foreach(path source target)
    string(REPLACE "/" "\\" ${path}_arg "Z:${${path}_arg}")
  endforeach()
endif()
# A fixed locale: "." is the decimal separator the cases are written for.
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 ${COMMAND} ${ARGS} ${source_arg} ${target_arg}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status STREQUAL STATUS)
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}\nstdout: ${out}\nstderr: ${err}")
endif()

file(GLOB left RELATIVE ${WORK_DIR} ${WORK_DIR}/*)
if(NOT left STREQUAL "target.xsd")
  message(FATAL_ERROR "the folder of the target holds ${left}, expected the target alone")
endif()

if(NOT STATUS EQUAL 0)
  if(NOT err MATCHES "${STDERR}")
    message(FATAL_ERROR "the message does not match ${STDERR}:\n${err}")
  endif()
  file(READ ${target} written)
  if(NOT written STREQUAL earlier)
    message(FATAL_ERROR "the failure changed the existing target:\n${written}")
  endif()
  return()
endif()

file(READ ${EXPECTED} expected)
file(READ ${target} written)
if(UNDER_WINE)
  # Wine's MSXML also repeats each namespace declaration on every element of its namespace,
  # the root's among them: only the first of each stays.
  string(REGEX MATCHALL " xmlns(:[^=]+)?=\"[^\"]*\"" declarations "${written}")
  list(REMOVE_DUPLICATES declarations)
  foreach(declaration IN LISTS declarations)
    string(FIND "${written}" "${declaration}" first)
    string(LENGTH "${declaration}" length)
    math(EXPR after "${first} + ${length}")
    string(SUBSTRING "${written}" 0 ${after} head)
    string(SUBSTRING "${written}" ${after} -1 tail)
    string(REPLACE "${declaration}" "" tail "${tail}")
    set(written "${head}${tail}")
  endforeach()
  foreach(text expected written)
    string(REGEX REPLACE ">[ \t\r\n]+<" "><" ${text} "${${text}}")
    string(REGEX REPLACE "[ \t\r\n]+" " " ${text} "${${text}}")
    string(STRIP "${${text}}" ${text})
  endforeach()
endif()
if(NOT written STREQUAL expected)
  find_program(DIFF diff)
  if(DIFF AND NOT UNDER_WINE)
    execute_process(COMMAND ${DIFF} -u ${EXPECTED} ${target} OUTPUT_VARIABLE difference)
    message(FATAL_ERROR "the schema differs from ${EXPECTED}:\n${difference}")
  endif()
  message(FATAL_ERROR "the schema differs from ${EXPECTED}\nexpected: ${expected}\nwritten:  ${written}")
endif()
