# Helpers of the NavHook build: GUIDs for C++ initialisers and type libraries compiled with widl.

# "01234567-89AB-CDEF-0123-456789ABCDEF" -> "{0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, ...}}"
function(navhook_guid_initializer out guid)
  # CMake's expressions have no counted repetition.
  set(h "[0-9A-Fa-f]")
  set(h4 "${h}${h}${h}${h}")
  if(NOT guid MATCHES "^${h4}${h4}-${h4}-${h4}-${h4}-${h4}${h4}${h4}$")
    message(FATAL_ERROR "navhook: \"${guid}\" is not a GUID of the form XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX")
  endif()
  string(SUBSTRING "${guid}" 0 8 d1)
  string(SUBSTRING "${guid}" 9 4 d2)
  string(SUBSTRING "${guid}" 14 4 d3)
  string(SUBSTRING "${guid}" 19 4 d4a)
  string(SUBSTRING "${guid}" 24 12 d4b)
  set(bytes "")
  foreach(part IN ITEMS "${d4a}${d4b}")
    foreach(i RANGE 0 14 2)
      string(SUBSTRING "${part}" ${i} 2 byte)
      list(APPEND bytes "0x${byte}")
    endforeach()
  endforeach()
  list(JOIN bytes ", " bytes)
  set(${out} "{0x${d1}, 0x${d2}, 0x${d3}, {${bytes}}}" PARENT_SCOPE)
endfunction()

# widl compiles IDL against the system IDL files of Wine's development package; mingw-w64 ships
# none. stdole2.tlb, which automation libraries import, comes from Wine's 32-bit DLL folder.
find_program(NAVHOOK_WIDL NAMES widl i686-w64-mingw32-widl REQUIRED)
find_path(NAVHOOK_SYSTEM_IDL_DIR oaidl.idl
  PATHS /usr/include/wine/wine/windows /usr/include/wine/windows NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_path(NAVHOOK_STDOLE2_DIR stdole2.tlb
  PATHS /usr/lib/i386-linux-gnu/wine/i386-windows /usr/lib/wine/i386-windows NO_CMAKE_FIND_ROOT_PATH REQUIRED)

function(navhook_type_library idl tlb)
  add_custom_command(OUTPUT ${tlb}
    COMMAND ${NAVHOOK_WIDL} --win32 -t -I ${NAVHOOK_SYSTEM_IDL_DIR} -L ${NAVHOOK_STDOLE2_DIR} -o ${tlb} ${idl}
    DEPENDS ${idl}
    COMMENT "Compiling the type library ${tlb}"
    VERBATIM)
endfunction()
