# Test executables. The plain native build discovers GoogleTest cases one by one;
# the sanitizer and Windows builds register each executable as one test, and CTest
# runs the Windows ones through CMAKE_CROSSCOMPILING_EMULATOR.
if(CMAKE_CROSSCOMPILING)
  # Debian's libgtest-dev ships the sources; build them with the cross compiler.
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # The tests need GoogleTest correct, not fast: unoptimised it builds in half the time.
  foreach(gtest_target gtest gtest_main gmock gmock_main)
    target_compile_options(${gtest_target} PRIVATE -O0)
  endforeach()
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest_main ALIAS gtest_main)
    add_library(GTest::gmock ALIAS gmock)
  endif()
else()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# Test code itself needs no optimiser: the libraries under test keep the preset's
# flags, and GoogleTest/GoogleMock-heavy files build about twice as fast at -O0.
set(ZEK_TEST_CODE_OPTIONS $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-O0>)

# GoogleTest's and GoogleMock's headers are much of what a test file costs to compile
# (a third under the sanitizers): they are precompiled once, with the standard
# headers the libraries' header holds, and every test executable reuses that
# header, so it is built with the tests' own options.
add_library(zek_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/test_pch.cpp)
target_link_libraries(zek_test_pch PRIVATE GTest::gmock GTest::gtest_main)
target_precompile_headers(zek_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h> ${ZEK_STD_HEADERS})
target_compile_options(zek_test_pch PRIVATE ${ZEK_TEST_CODE_OPTIONS})
zek_warnings(zek_test_pch)

# The test executables are many and large, and linking them was most of a warm
# build: lld links one in a fraction of ld.bfd's time (0.2 s against 8 s for a
# MinGW one). Only tests use it; the shipped programs keep the toolchain's linker.
# Debian's MinGW GCC names its linker by path and takes -fuse-ld=lld to mean that
# path plus ".lld" (scripts/setup-deps links it); without it GCC keeps ld.bfd.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld ZEK_TEST_LINKER_LLD)
set(ZEK_TEST_LINK_OPTIONS $<$<BOOL:${ZEK_TEST_LINKER_LLD}>:-fuse-ld=lld>)

# Where the checkout is, for tests that read its files (tests/support/source_tree.h).
# This one file alone is compiled with the checkout's path.
add_library(zek_test_source_tree STATIC ${PROJECT_SOURCE_DIR}/tests/support/source_tree.cpp)
target_include_directories(zek_test_source_tree PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(zek_test_source_tree PRIVATE ZEK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
zek_warnings(zek_test_source_tree)

# zek_test(<name> LABEL <unit|engine|wine> SOURCES ... DEPENDS ...)
function(zek_test name)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;DEPENDS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  set_property(GLOBAL APPEND PROPERTY ZEK_TESTS_${ARG_LABEL} ${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} zek_test_source_tree GTest::gmock
                        GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_precompile_headers(${name} REUSE_FROM zek_test_pch)
  zek_warnings(${name})
  target_compile_options(${name} PRIVATE ${ZEK_TEST_CODE_OPTIONS})
  target_link_options(${name} PRIVATE ${ZEK_TEST_LINK_OPTIONS})
  if(CMAKE_CROSSCOMPILING)
    target_link_options(${name} PRIVATE -static)
  endif()
  # Under a sanitizer, starting a process costs several times what a test case
  # takes to run (1,170 cases: 100 s one by one, 15 s whole): there, as under Wine
  # (where discovery at build time would start Wine), an executable is one test.
  if(CMAKE_CROSSCOMPILING OR ZEK_SANITIZE)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABEL}" TIMEOUT ${ARG_TIMEOUT})
  else()
    # Values of parameterised tests are structs: their printed bytes make no name.
    gtest_discover_tests(${name} NO_PRETTY_VALUES PROPERTIES LABELS "${ARG_LABEL}" TIMEOUT ${ARG_TIMEOUT}
                         DISCOVERY_TIMEOUT 30)
  endif()
endfunction()
