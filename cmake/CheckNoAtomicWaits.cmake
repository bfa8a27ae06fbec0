# cmake -DSOURCE_DIR=<repo> -P CheckNoAtomicWaits.cmake
# Fails when a C++ source waits on an atomic, directly or through a type built on it.
# MinGW's libstdc++ 12 has no futex: its atomic wait checks the value before taking
# its lock and its notify takes no lock, so a wake-up between the two is lost for
# good (a test run under Wine hung on it). A mutex and a condition variable do not.
include(${CMAKE_CURRENT_LIST_DIR}/ListedSources.cmake)
zek_listed_sources(${SOURCE_DIR} sources)
# Library types that wait on atomics inside; then, per file, wait and notify
# called on a name the file declares std::atomic.
set(forbidden_types "counting_semaphore|binary_semaphore|std::latch|std::barrier|jthread|stop_token|stop_callback|atomic_wait|atomic_notify")
set(found "")
foreach(source ${sources})
  file(READ ${SOURCE_DIR}/${source} text)
  if(text MATCHES "(${forbidden_types})")
    string(APPEND found "  ${source}: ${CMAKE_MATCH_1}\n")
  endif()
  # Names declared as atomics in this file, then any wait/notify called on them.
  string(REGEX MATCHALL "std::atomic<[^>]*>[ \t]+[A-Za-z_][A-Za-z_0-9]*" declared "${text}")
  foreach(declaration ${declared})
    string(REGEX REPLACE ".*[ \t]" "" name "${declaration}")
    if(text MATCHES "[^A-Za-z_0-9]${name}(\\.|->)(wait|notify_one|notify_all)\\(")
      string(APPEND found "  ${source}: ${name}.${CMAKE_MATCH_2}\n")
    endif()
  endforeach()
endforeach()
if(NOT found STREQUAL "")
  message(FATAL_ERROR "waits on atomics (use a mutex and a condition variable):\n${found}")
endif()
