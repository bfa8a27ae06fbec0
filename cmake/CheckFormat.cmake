# cmake -DSOURCE_DIR=<repo> -P CheckFormat.cmake
# Fails when a C++ source of the repository is not formatted as .clang-format says.
find_program(CLANG_FORMAT clang-format REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/ListedSources.cmake)
zek_listed_sources(${SOURCE_DIR} sources)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${sources}
                WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "not formatted:\n${errors}")
endif()
