# zek_library(<name> SOURCES ... DEPENDS ...): one static library per subsystem.
# Warnings are errors on the project's own targets only.
function(zek_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# The standard headers the project's sources include most. Parsing them was about
# half of what a library source cost to compile, and still a share of a test file
# beside GoogleTest's headers: both precompiled headers hold them.
set(ZEK_STD_HEADERS
    <algorithm> <array> <atomic> <chrono> <condition_variable> <cstddef> <cstdint> <deque>
    <functional> <map> <memory> <mutex> <optional> <set> <span> <string> <string_view>
    <thread> <utility> <vector>)

# The libraries' precompiled header: built once per build and reused by every
# zek_library. Call it where the libraries' compile definitions are in force (after
# the Windows ones), before the first library. Unoptimised builds only: with it,
# GCC 12 reports its own false -Warray-bounds in inlined std::string code at -O2 as
# the project's (platform/linux/node_access.cpp), and warnings are errors.
function(zek_library_pch)
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    return()
  endif()
  add_library(zek_library_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/library_pch.cpp)
  target_precompile_headers(zek_library_pch PRIVATE ${ZEK_STD_HEADERS})
  zek_warnings(zek_library_pch)
endfunction()

function(zek_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  if(TARGET zek_library_pch)
    target_precompile_headers(${name} REUSE_FROM zek_library_pch)
  endif()
  zek_warnings(${name})
endfunction()
