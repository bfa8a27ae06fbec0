# The text a genuine device encrypts in its authentication answer. It is a build
# setting so that no source file spells it; the panel and the simulator read the
# header generated here.
#
# zek_auth_text_bytes(<text> <out-var>) checks that <text> is 16 printable ASCII
# characters without blanks and returns it as a comma-separated list of byte values,
# so that quotes, backslashes and semicolons survive into C++ unchanged.
function(zek_auth_text_bytes text out_var)
  string(LENGTH "${text}" length)
  if(NOT length EQUAL 16)
    message(FATAL_ERROR "ZEK_AUTH_TEXT must be 16 characters, got ${length}")
  endif()
  set(bytes "")
  foreach(i RANGE 15)
    string(SUBSTRING "${text}" ${i} 1 ch)
    string(HEX "${ch}" hex)
    math(EXPR value "0x${hex}")
    if(value LESS 33 OR value GREATER 126)
      message(FATAL_ERROR "ZEK_AUTH_TEXT must be printable ASCII without blanks (position ${i})")
    endif()
    list(APPEND bytes "0x${hex}")
  endforeach()
  list(JOIN bytes ", " joined)
  set(${out_var} "${joined}" PARENT_SCOPE)
endfunction()

# Script mode, for the configure-time check's own test: cmake -DTEXT=... -P AuthText.cmake
if(CMAKE_SCRIPT_MODE_FILE AND DEFINED TEXT)
  zek_auth_text_bytes("${TEXT}" bytes)
  message("${bytes}")
endif()
