# Cross-compiling for i686 Windows with mingw-w64. The release build uses the win32
# thread model, which leaves winpthreads out of the exe (about 30 KB); nothing in it
# needs std::thread. The i686 tests set TREMBLIX_THREAD_MODEL to posix, which GoogleTest
# needs (cmake/mingw-i686-posix.cmake); they run the release exe, not one of their own.
if(NOT TREMBLIX_THREAD_MODEL)
  set(TREMBLIX_THREAD_MODEL win32)
endif()
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-${TREMBLIX_THREAD_MODEL})
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-${TREMBLIX_THREAD_MODEL})
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
