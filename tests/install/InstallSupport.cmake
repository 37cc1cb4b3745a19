# Helpers of the install checks.

# Runs a command, fails the check when it exits non-zero, and answers its output in OUT.
function(run_checked out)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command}: exit status ${status}\n${stdout}${stderr}")
  endif()
  set(${out} "${stdout}" PARENT_SCOPE)
endfunction()

# Installs BUILD_DIR into PREFIX, a folder made anew.
function(install_into prefix)
  file(REMOVE_RECURSE ${prefix})
  run_checked(ignored ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
endfunction()

# Fails unless the files under PREFIX are exactly the given ones (paths relative to it).
function(expect_installed_files prefix)
  file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${prefix} ${prefix}/*)
  set(expected ${ARGN})
  list(SORT installed)
  list(SORT expected)
  if(NOT installed STREQUAL expected)
    set(extra ${installed})
    list(REMOVE_ITEM extra ${expected})
    set(missing ${expected})
    list(REMOVE_ITEM missing ${installed})
    message(FATAL_ERROR "installed files differ from the expected ones\n  not expected: ${extra}\n  missing: ${missing}")
  endif()
endfunction()
