# zek_listed_sources(<dir> <out>): the C++ sources (*.cpp, *.h) git tracks under
# <dir>, as a list of paths relative to it, for the whole-tree checks.
function(zek_listed_sources dir out)
  find_program(GIT git REQUIRED)
  execute_process(COMMAND ${GIT} ls-files -- *.cpp *.h WORKING_DIRECTORY ${dir}
                  OUTPUT_VARIABLE listed RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "git ls-files failed in ${dir}")
  endif()
  string(REGEX REPLACE "\n$" "" listed "${listed}")
  string(REPLACE "\n" ";" listed "${listed}")
  set(${out} "${listed}" PARENT_SCOPE)
endfunction()
