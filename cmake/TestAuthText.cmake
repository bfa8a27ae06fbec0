# Checks the configure-time validation of ZEK_AUTH_TEXT, as the build runs it:
# every printable ASCII character passes through to the same byte, malformed texts
# stop the configuration.
function(run_check text out_result out_output)
  execute_process(COMMAND ${CMAKE_COMMAND} "-DTEXT=${text}" -P ${SOURCE_DIR}/cmake/AuthText.cmake
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

run_check([[#$;"\az~!0123456]] result output)
string(STRIP "${output}" output)
set(expected "0x23, 0x24, 0x3b, 0x22, 0x5c, 0x61, 0x7a, 0x7e, 0x21, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36")
if(NOT result EQUAL 0 OR NOT output STREQUAL expected)
  message(FATAL_ERROR "special characters: got '${output}' (${result})")
endif()

foreach(bad [[0123456789ABCDE]] [[0123456789ABCDEFG]] [[0123456789ABC EF]] "0123456789ABCDE\t" "")
  run_check("${bad}" result output)
  if(result EQUAL 0)
    message(FATAL_ERROR "'${bad}' was accepted")
  endif()
endforeach()
