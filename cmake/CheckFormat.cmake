# cmake -DSOURCE_DIR=<repo> -P CheckFormat.cmake
# Fails when a C++ source of the repository is not formatted as .clang-format says.
find_program(CLANG_FORMAT clang-format REQUIRED)
find_program(GIT git REQUIRED)
execute_process(COMMAND ${GIT} ls-files -- *.cpp *.h WORKING_DIRECTORY ${SOURCE_DIR}
                OUTPUT_VARIABLE listed RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "git ls-files failed in ${SOURCE_DIR}")
endif()
string(REGEX REPLACE "\n$" "" listed "${listed}")
string(REPLACE "\n" ";" sources "${listed}")
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${sources}
                WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "not formatted:\n${errors}")
endif()
