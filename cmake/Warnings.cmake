# Warnings are kept at -Wall -Wextra on both targets, and the build stays quiet.
function(xsdmill_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(XSDMILL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
