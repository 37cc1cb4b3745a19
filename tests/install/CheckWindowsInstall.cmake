# Installs the windows build into a prefix of its own: the two DLLs, the type library and the
# command in bin, nothing else, and the installed command runs over the DLL beside it.
# Usage: cmake -DBUILD_DIR= -DWORK_DIR= -DVERSION= -DEMULATOR= -P CheckWindowsInstall.cmake
include(${CMAKE_CURRENT_LIST_DIR}/InstallSupport.cmake)

set(prefix ${WORK_DIR}/prefix)
install_into(${prefix})
expect_installed_files(${prefix} bin/NavHook.dll bin/NavHook.tlb bin/xsdmill.dll bin/xsdmill.exe)
run_checked(version ${EMULATOR} ${prefix}/bin/xsdmill.exe --version)
if(NOT version MATCHES "^xsdmill ${VERSION}\r?\n$")
  message(FATAL_ERROR "xsdmill.exe --version printed \"${version}\"")
endif()
message(STATUS "installed into ${prefix}: the DLLs, the type library and the command")
