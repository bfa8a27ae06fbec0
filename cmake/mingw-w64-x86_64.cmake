# Cross build for 64-bit Windows with MinGW-w64. The -posix compilers carry the
# winpthreads-based threading model that std::thread needs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZEK_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZEK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZEK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ZEK_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${ZEK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# CTest runs the test executables through Wine; scripts/test prepares the prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
