# cmake -DOBJDUMP=<objdump> -DEXE=<file.exe> -P CheckSystemImports.cmake
cmake_minimum_required(VERSION 3.25)
# Lists the DLLs the executable imports and fails on any that Windows itself does
# not provide: a MinGW runtime DLL there means the exe does not run on its own.
set(system_dlls
    advapi32 bcrypt cfgmgr32 comctl32 comdlg32 dwmapi gdi32 gdiplus hid imm32 kernel32
    msvcrt ntdll ole32 oleaut32 setupapi shcore shell32 shlwapi ucrtbase user32 uxtheme
    version winmm ws2_32)

execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${EXE} failed")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${dump}")
set(imports "")
set(foreign "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "DLL Name: ([^ \t]+).*" "\\1" dll "${line}")
  string(TOLOWER "${dll}" dll)
  list(APPEND imports ${dll})
  string(REGEX REPLACE "\\.dll$" "" stem "${dll}")
  if(NOT stem IN_LIST system_dlls AND NOT stem MATCHES "^api-ms-win-")
    list(APPEND foreign ${dll})
  endif()
endforeach()
if(NOT "kernel32.dll" IN_LIST imports)
  message(FATAL_ERROR "no import of kernel32.dll found in ${EXE}: ${imports}")
endif()
if(foreign)
  message(FATAL_ERROR "${EXE} imports DLLs Windows does not provide: ${foreign}")
endif()
message(STATUS "${EXE} imports system DLLs only: ${imports}")
