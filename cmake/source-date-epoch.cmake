# The release's time stamps (the exe's PE header, the zip's entries, the bill of materials)
# are the commit's time, not the clock's, so that every build of one commit is the same file
# (SOURCE_DATE_EPOCH, as reproducible-builds.org defines it). A value set in the environment
# stands; else it is the time of the commit checked out, read again whenever HEAD moves.
# Sets TREMBLIX_SOURCE_DATE_EPOCH (seconds since 1970, UTC).
if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(TREMBLIX_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  find_package(Git QUIET)
  if(GIT_EXECUTABLE)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE TREMBLIX_SOURCE_DATE_EPOCH RESULT_VARIABLE git_failed
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    # A commit moves HEAD's reflog, a checkout HEAD itself: either configures again.
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --path-format=absolute
                            --git-path HEAD --git-path logs/HEAD
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE git_files OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    string(REPLACE "\n" ";" git_files "${git_files}")
    foreach(git_file IN LISTS git_files)
      if(EXISTS ${git_file})
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${git_file})
      endif()
    endforeach()
  endif()
  if(git_failed OR NOT TREMBLIX_SOURCE_DATE_EPOCH)
    message(FATAL_ERROR "No commit to take the release's time from: build from a git checkout, "
                        "or set SOURCE_DATE_EPOCH (e.g. to the sources' release time).")
  endif()
endif()
if(NOT TREMBLIX_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH must be seconds since 1970: '${TREMBLIX_SOURCE_DATE_EPOCH}'")
endif()
