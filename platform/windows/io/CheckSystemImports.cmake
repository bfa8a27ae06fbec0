# cmake -DOBJDUMP=<objdump> -DEXE=<file.exe> [-DFLOOR_EXPORTS=<list>] -P CheckSystemImports.cmake
# cmake -DDUMP=<objdump -p output> ... : the same checks on a saved dump (fixtures).
cmake_minimum_required(VERSION 3.25)
# Lists the DLLs the executable imports and fails on any that Windows itself does
# not provide: a MinGW runtime DLL there means the exe does not run on its own.
#
# With FLOOR_EXPORTS (a shipped exe): every imported DLL must be one of
# windows7_dlls, which Windows 7 SP1 has as it shipped (no api-ms-win-* sets, no
# shcore or ucrtbase, which need Windows 8.1 or an update), and every function it
# imports must be in the list with a minimum Windows no newer than Windows 7 SP1;
# the loader refuses the whole exe on a Windows that lacks a single imported DLL
# or function. hid.dll, setupapi.dll and dbghelp.dll are loaded by name at run
# time (from System32), so they never show here.
set(system_dlls
    advapi32 bcrypt cfgmgr32 comctl32 comdlg32 dwmapi gdi32 gdiplus hid imm32 kernel32
    msvcrt ntdll ole32 oleaut32 setupapi shcore shell32 shlwapi ucrtbase user32 uxtheme
    version winmm ws2_32)
set(windows7_dlls advapi32 comctl32 comdlg32 gdi32 kernel32 msvcrt ole32 shell32 user32)
set(floor_versions "Windows 2000" "Windows XP" "Windows Vista" "Windows 7")

if(DEFINED DUMP)
  file(READ ${DUMP} dump)
  set(EXE ${DUMP})
else()
  execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE dump RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${EXE} failed")
  endif()
endif()

# The import table: a "DLL Name:" line, then one line per function
# (address, hint, name) until the next DLL.
string(REPLACE ";" "," dump "${dump}")
string(REGEX MATCHALL "[^\r\n]+" dump_lines "${dump}")
set(imports "")
set(foreign "")
set(current_dll "")
set(imported_functions "")  # dll!function
foreach(line IN LISTS dump_lines)
  if(line MATCHES "DLL Name: ([^ \t]+)")
    string(TOLOWER "${CMAKE_MATCH_1}" dll)
    list(APPEND imports ${dll})
    string(REGEX REPLACE "\\.dll$" "" current_dll "${dll}")
    if(NOT current_dll IN_LIST system_dlls AND NOT current_dll MATCHES "^api-ms-win-")
      list(APPEND foreign ${dll})
    endif()
  elseif(current_dll AND line MATCHES "^[ \t]+[0-9a-fA-F]+[ \t]+[0-9]+[ \t]+([A-Za-z_][A-Za-z0-9_@]*)[ \t]*$")
    list(APPEND imported_functions "${current_dll}!${CMAKE_MATCH_1}")
  elseif(current_dll AND line MATCHES "^[ \t]+[0-9a-fA-F]+[ \t]+<none>[ \t]+([0-9a-fA-F]+)")
    list(APPEND imported_functions "${current_dll}!ordinal-${CMAKE_MATCH_1}")
  elseif(line MATCHES "^[^ \t]")
    set(current_dll "")  # the end of the import tables
  endif()
endforeach()
if(NOT "kernel32.dll" IN_LIST imports)
  message(FATAL_ERROR "no import of kernel32.dll found in ${EXE}: ${imports}")
endif()
if(foreign)
  message(FATAL_ERROR "${EXE} imports DLLs Windows does not provide: ${foreign}")
endif()
message(STATUS "${EXE} imports system DLLs only: ${imports}")

if(NOT DEFINED FLOOR_EXPORTS)
  return()
endif()
set(not_allowed "")
foreach(dll IN LISTS imports)
  string(REGEX REPLACE "\\.dll$" "" name "${dll}")
  if(NOT name IN_LIST windows7_dlls)
    list(APPEND not_allowed ${dll})
  endif()
endforeach()
if(not_allowed)
  list(JOIN windows7_dlls " " allowed_text)
  message(FATAL_ERROR "${EXE} imports DLLs outside those allowed (${allowed_text}), which "
                      "Windows 7 SP1 may lack: ${not_allowed}")
endif()
# The list: "dll function minimum-Windows" per line, # starts a comment.
file(STRINGS ${FLOOR_EXPORTS} floor_lines REGEX "^[a-z0-9]+ ")
foreach(entry IN LISTS floor_lines)
  if(NOT entry MATCHES "^([a-z0-9]+) ([A-Za-z0-9_]+) (Windows [^#]*[^ #])")
    message(FATAL_ERROR "malformed line in ${FLOOR_EXPORTS}: ${entry}")
  endif()
  set(minimum_${CMAKE_MATCH_1}!${CMAKE_MATCH_2} "${CMAKE_MATCH_3}")
endforeach()

# Every imported function, from whichever allowed DLL.
set(too_new "")
set(checked 0)
foreach(import IN LISTS imported_functions)
  math(EXPR checked "${checked} + 1")
  if(NOT DEFINED minimum_${import})
    list(APPEND too_new "${import} (not in the list: look up its minimum supported client)")
  elseif(NOT minimum_${import} IN_LIST floor_versions)
    list(APPEND too_new "${import} (needs ${minimum_${import}})")
  endif()
endforeach()
if(checked EQUAL 0)
  message(FATAL_ERROR "no imported function found in ${EXE}")
endif()
if(too_new)
  list(JOIN too_new "\n  " too_new_lines)
  message(FATAL_ERROR
          "${EXE} imports functions Windows 7 SP1 may lack; resolve them at run time:\n"
          "  ${too_new_lines}")
endif()
message(STATUS "${EXE}: ${checked} imports from ${imports}, all on Windows 7 SP1")
