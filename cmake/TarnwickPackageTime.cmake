# SPDX-License-Identifier: MIT
# Read by cpack before it makes a package (CPACK_PROJECT_CONFIG_FILE): every file in the package,
# and the package's own members, get the time of the last commit, so that one commit always
# gives the same bytes. A SOURCE_DATE_EPOCH given by whoever builds the package is kept; without
# the history (a source archive) the date of the changelog's top entry stands in.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_TARNWICK_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE tarnwick_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE tarnwick_rc ERROR_QUIET)
  if(NOT tarnwick_rc EQUAL 0 OR NOT tarnwick_epoch MATCHES "^[0-9]+$")
    file(STRINGS "${CPACK_TARNWICK_SOURCE_DIR}/packaging/changelog" tarnwick_trailer
      REGEX "^ -- " LIMIT_COUNT 1)
    string(REGEX REPLACE "^.*>  " "" tarnwick_date "${tarnwick_trailer}")
    execute_process(COMMAND date -u -d "${tarnwick_date}" +%s
      OUTPUT_VARIABLE tarnwick_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE tarnwick_rc ERROR_QUIET)
    if(NOT tarnwick_rc EQUAL 0 OR NOT tarnwick_epoch MATCHES "^[0-9]+$")
      message(FATAL_ERROR "no time for the package: no git history in ${CPACK_TARNWICK_SOURCE_DIR}"
        " and no date in packaging/changelog; set SOURCE_DATE_EPOCH")
    endif()
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${tarnwick_epoch}")
endif()
