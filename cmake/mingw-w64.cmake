# Builds for 64-bit Windows with Debian's mingw-w64 and runs what it builds under wine:
#   cmake -S . -B build/windows --toolchain cmake/mingw-w64.cmake
# The "-posix" compilers (g++-mingw-w64-x86-64-posix, GCC 12) have the thread model that std::thread and
# std::mutex need; the "-win32" ones lack both.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Headers and libraries are the target's alone; programs are the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static, so that a program runs without mingw's libstdc++, libgcc and winpthread DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# ctest runs the test programs under wine64 itself: Debian's /usr/bin/wine wrapper looks for a 32-bit
# wine first and warns on every run without one. Without wine the programs still build.
find_program(COPIER_WINE64 wine64 PATHS /usr/lib/wine)
if(COPIER_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${COPIER_WINE64})
endif()
