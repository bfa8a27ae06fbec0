# zek_check_system_imports(<test> <target> [NO_FLOOR]): a test that fails unless
# every DLL the target's exe imports is on the allowed list of Windows 7 SP1's own
# DLLs (so the C++ runtime and winpthreads are linked in, and nothing newer is
# needed), and, unless NO_FLOOR is given, unless every function it imports from
# the DLLs windows7_exports.txt covers is there with a minimum client no newer
# than Windows 7 SP1. Included before any subsystem, so every exe can be checked.
set(ZEK_IMPORT_CHECK_DIR ${PROJECT_SOURCE_DIR}/platform/windows/io)

function(zek_check_system_imports test_name target)
  cmake_parse_arguments(PARSE_ARGV 2 arg "NO_FLOOR" "" "")
  find_program(ZEK_MINGW_OBJDUMP NAMES ${ZEK_MINGW_PREFIX}-objdump REQUIRED)
  set(floor -DFLOOR_EXPORTS=${ZEK_IMPORT_CHECK_DIR}/windows7_exports.txt)
  if(arg_NO_FLOOR)
    set(floor "")
  endif()
  add_test(NAME ${test_name}
           COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${ZEK_MINGW_OBJDUMP} -DEXE=$<TARGET_FILE:${target}>
                   ${floor} -P ${ZEK_IMPORT_CHECK_DIR}/CheckSystemImports.cmake)
  set_tests_properties(${test_name} PROPERTIES LABELS wine)
endfunction()
