# Translates one real document with the xsdmill command and hands its schema to both
# validators. A source that xmllint finds not well-formed must fail instead, with a message
# naming the file and the line.
# -DCOMMAND=|-list -DSOURCE=path -DXMLLINT=path -DDOMCOUNT=path -DWORK_DIR=path -DCHECK_SCHEMA=path
if(NOT EXISTS ${SOURCE})
  message(FATAL_ERROR "${SOURCE} is missing: scripts/setup installs the package that has it")
endif()
string(REPLACE "|" ";" COMMAND "${COMMAND}")
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(target ${WORK_DIR}/schema.xsd)

execute_process(COMMAND ${XMLLINT} --noout ${SOURCE} RESULT_VARIABLE well_formed_status ERROR_VARIABLE reason)
execute_process(COMMAND ${COMMAND} ${SOURCE} ${target} RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT well_formed_status EQUAL 0)
  if(NOT status EQUAL 1 OR NOT err MATCHES "${SOURCE}[^\n]*\nLine: [0-9]+" OR EXISTS ${target})
    message(FATAL_ERROR "xsdmill ${SOURCE}, which is not well-formed: exit status ${status}\n${err}")
  endif()
  message(STATUS "${SOURCE} is not well-formed, and xsdmill says so:\n${err}")
  return()
endif()
if(NOT status EQUAL 0 OR NOT EXISTS ${target})
  message(FATAL_ERROR "xsdmill ${SOURCE}: exit status ${status}\n${err}")
endif()
foreach(validator xmllint xerces)
  execute_process(COMMAND ${CMAKE_COMMAND} -DVALIDATOR=${validator} -DXMLLINT=${XMLLINT} -DDOMCOUNT=${DOMCOUNT}
      -DSCHEMA=${target} -DWORK_DIR=${WORK_DIR}/${validator} -P ${CHECK_SCHEMA}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${out}${err}")
  endif()
endforeach()
