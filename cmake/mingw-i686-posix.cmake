# i686 Windows with the posix thread model: the build of the Windows tests for i686.
set(TREMBLIX_THREAD_MODEL posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686.cmake)
