# Installs the native build into a prefix of its own and uses it as a user would: the command,
# the library through pkg-config from C++ and C, the manual page, and the list of files.
# Usage: cmake -DBUILD_DIR= -DWORK_DIR= -DVERSION= -DMULTIARCH= -DCXX= -DCC= -DREADELF= -DNM=
#   -DGROFF= -DPKG_CONFIG= -DPROBE_SOURCE= -DSAMPLE_XML= [-DSANITIZE_FLAGS=a|b] -P CheckInstall.cmake
include(${CMAKE_CURRENT_LIST_DIR}/InstallSupport.cmake)
foreach(tool GROFF PKG_CONFIG)
  if("${${tool}}" STREQUAL "" OR "${${tool}}" MATCHES "-NOTFOUND$")
    message(FATAL_ERROR "${tool} was not found when the build was configured: run scripts/setup")
  endif()
endforeach()
string(REPLACE "|" ";" SANITIZE_FLAGS "${SANITIZE_FLAGS}")

set(prefix ${WORK_DIR}/prefix)
if(MULTIARCH)
  set(libdir lib/${MULTIARCH})
else()
  set(libdir lib)
endif()
install_into(${prefix})
file(MAKE_DIRECTORY ${WORK_DIR}/files)

expect_installed_files(${prefix}
  bin/xsdmill
  include/xsdmill/GenerateSchemaFrom.h
  ${libdir}/libxsdmill.so
  ${libdir}/libxsdmill.so.1
  ${libdir}/libxsdmill.so.${VERSION}
  ${libdir}/pkgconfig/xsdmill.pc
  share/man/man1/xsdmill.1)

# The library: a versioned file named by its SONAME, and the link-time name, both links.
foreach(link libxsdmill.so:libxsdmill.so.1 libxsdmill.so.1:libxsdmill.so.${VERSION})
  string(REPLACE ":" ";" link ${link})
  list(GET link 0 name)
  list(GET link 1 target)
  if(NOT IS_SYMLINK ${prefix}/${libdir}/${name})
    message(FATAL_ERROR "${libdir}/${name} is not a symbolic link")
  endif()
  file(READ_SYMLINK ${prefix}/${libdir}/${name} points_to)
  if(NOT points_to STREQUAL target)
    message(FATAL_ERROR "${libdir}/${name} points to ${points_to}, not ${target}")
  endif()
endforeach()
run_checked(dynamic ${READELF} -d ${prefix}/${libdir}/libxsdmill.so.${VERSION})
if(NOT dynamic MATCHES "\\(SONAME\\)[^\n]*\\[libxsdmill\\.so\\.1\\]")
  message(FATAL_ERROR "the installed library's SONAME is not libxsdmill.so.1:\n${dynamic}")
endif()

# The command runs over the installed library and carries no copy of its code.
set(command ${prefix}/bin/xsdmill)
run_checked(version ${command} --version)
if(NOT version STREQUAL "xsdmill ${VERSION}\n")
  message(FATAL_ERROR "xsdmill --version printed \"${version}\"")
endif()
run_checked(libraries ldd ${command})
string(REGEX MATCH "libxsdmill\\.so\\.1 => ([^ \n]+)" loaded "${libraries}")
file(REAL_PATH "${CMAKE_MATCH_1}" loaded)
file(REAL_PATH ${prefix}/${libdir}/libxsdmill.so.1 installed)
if(NOT loaded STREQUAL installed)
  message(FATAL_ERROR "the installed command does not load the installed library:\n${libraries}")
endif()
run_checked(symbols ${NM} -C --defined-only ${command})
if(symbols MATCHES "GenerateSchema|StartLibrary")
  string(REGEX MATCHALL "[^\n]*(GenerateSchema|StartLibrary)[^\n]*" copied "${symbols}")
  message(FATAL_ERROR "the installed command carries the library's code:\n${copied}")
endif()

# A C++ program built with what pkg-config says alone, run over the installed library.
set(pkg_config ${CMAKE_COMMAND} -E env PKG_CONFIG_LIBDIR=${prefix}/${libdir}/pkgconfig ${PKG_CONFIG})
run_checked(flags ${pkg_config} --cflags --libs xsdmill)
string(STRIP "${flags}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
set(probe ${WORK_DIR}/probe)
run_checked(ignored ${CXX} -Wall -Wextra -Werror ${SANITIZE_FLAGS} ${PROBE_SOURCE} -o ${probe} ${flags})
# The header is plain C too, for C callers (whose failures end the process, as it says).
file(WRITE ${WORK_DIR}/caller.c "#include <xsdmill/GenerateSchemaFrom.h>\nint (*generate)(const char*, const char*, const char*, const char*) = GenerateSchemaFrom;\n")
run_checked(ignored ${CC} -std=c99 -Wall -Wextra -Werror -pedantic -fsyntax-only ${WORK_DIR}/caller.c ${flags})

function(expect_probe source answer)
  set(target ${WORK_DIR}/files/target.xsd)
  file(REMOVE ${target})
  run_checked(said ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${prefix}/${libdir} ${probe} ${source} ${target})
  if(NOT said MATCHES "^${answer}\n$")
    message(FATAL_ERROR "GenerateSchemaFrom on ${source}: \"${said}\", expected ${answer}")
  endif()
  if(EXISTS ${target})
    message(FATAL_ERROR "GenerateSchemaFrom on ${source} wrote its target")
  endif()
endfunction()

file(WRITE ${WORK_DIR}/files/orders.txt "order 1: two bolts\n")
expect_probe(${WORK_DIR}/files/orders.txt "result -1")
expect_probe(${WORK_DIR}/files/missing.txt "result -1")
# A missing ".xml" is taken by the XML translator, whose read failure is raised; until that
# translator is registered nothing accepts it. Whether it is, the installed command says.
execute_process(COMMAND ${command} ${SAMPLE_XML} ${WORK_DIR}/files/sample.xsd
  RESULT_VARIABLE sample_status OUTPUT_QUIET ERROR_QUIET)
if(sample_status EQUAL 3)
  expect_probe(${WORK_DIR}/files/missing.xml "result -1")
else()
  # The document layer's load failure goes on with the line number on a line of its own.
  expect_probe(${WORK_DIR}/files/missing.xml "failure [^\n]*missing\\.xml[^\n]*(\n[^\n]*)*")
endif()

# The manual page: no warnings, and every option, source and exit status of --help in it.
set(page ${prefix}/share/man/man1/xsdmill.1)
execute_process(COMMAND ${GROFF} -man -Tutf8 -ww -z ${page} RESULT_VARIABLE status ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff on the manual page: exit status ${status}\n${warnings}")
endif()
file(READ ${page} text)
string(REPLACE "\\-" "-" text "${text}")
string(REGEX REPLACE "\\\\f[BIRP]" "" text "${text}")
run_checked(help ${command} --help)
string(REGEX MATCHALL "(^|\n)  -[A-Za-z], --[a-z]+" options "${help}")
string(REGEX MATCHALL "\\(\\.[a-z]+\\)" sources "${help}")
string(REGEX MATCH "exit status: [^\n]*" statuses "${help}")
string(REGEX MATCHALL "[0-9]+ " statuses "${statuses}")
if(NOT options OR NOT sources OR NOT statuses)
  message(FATAL_ERROR "--help names no options, sources or exit statuses:\n${help}")
endif()
foreach(option IN LISTS options)
  string(REGEX MATCHALL "-+[A-Za-z]+" names "${option}")
  foreach(name IN LISTS names)
    if(NOT text MATCHES "[ \n,]${name}[ \n,=]")
      message(FATAL_ERROR "the manual page does not name the option ${name} of --help")
    endif()
  endforeach()
endforeach()
foreach(source IN LISTS sources)
  string(REGEX REPLACE "[()]" "" source "${source}")
  string(REPLACE "." "\\." pattern "${source}")
  if(NOT text MATCHES "\n\\.TP\n\\.B ${pattern}\n")
    message(FATAL_ERROR "the manual page does not describe the source ${source} of --help")
  endif()
endforeach()
foreach(status IN LISTS statuses)
  string(STRIP ${status} status)
  if(NOT text MATCHES "\n\\.TP\n\\.B ${status}\n")
    message(FATAL_ERROR "the manual page does not describe the exit status ${status} of --help")
  endif()
endforeach()
message(STATUS "installed into ${prefix}: the files, the command, the library through pkg-config, the manual page")
