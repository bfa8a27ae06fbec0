# nlohmann-json (Debian's nlohmann-json3-dev, header-only) for zek-tool serve's wire.
# The MinGW build must not search /usr/include (glibc's headers live there), so the
# library's own folder is copied into the build tree and both builds include it
# from there.
find_path(ZEK_NLOHMANN_JSON_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
          NO_DEFAULT_PATH)
if(NOT ZEK_NLOHMANN_JSON_DIR)
  message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev (scripts/setup-deps)")
endif()
file(COPY ${ZEK_NLOHMANN_JSON_DIR}/nlohmann DESTINATION ${CMAKE_BINARY_DIR}/third_party/include)
add_library(zek_json INTERFACE)
# SYSTEM: its headers' warnings are not the project's.
target_include_directories(zek_json SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/third_party/include)
