# Read by cpack before it makes a package. A Debian package takes its Depends from the binary
# (dpkg-shlibdeps, which CPack finds the binaries for with `file`): without them CPack would make
# a package that installs and then cannot start, so none is made. Every file in the package gets
# the time of the last commit (SOURCE_DATE_EPOCH, unless the caller sets one), so that two builds
# of one tree give the same bytes; a tree without git history takes the change log's date.
if(CPACK_GENERATOR STREQUAL "DEB")
  foreach(tool dpkg-shlibdeps file)
    find_program(path_of_${tool} ${tool} NO_CMAKE_SYSTEM_PATH)  # on the PATH, where CPack runs it
    if(NOT path_of_${tool})
      message(FATAL_ERROR "pallerokamu: a Debian package needs ${tool} to compute its dependencies, "
                          "and there is none: install the Debian packages dpkg-dev and file.")
    endif()
  endforeach()
endif()

if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C ${CPACK_PALLEROKAMU_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(failed OR NOT epoch MATCHES "^[0-9]+$")
    file(STRINGS ${CPACK_PALLEROKAMU_SOURCE_DIR}/packaging/changelog trailer REGEX "^ -- " LIMIT_COUNT 1)
    string(REGEX REPLACE "^.*>  " "" date "${trailer}")
    execute_process(COMMAND date -d "${date}" +%s OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
