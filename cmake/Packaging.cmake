# Installation of everything besides the dialog's own files (res/CMakeLists.txt):
#   cmake --install build [--prefix DIR]
#
# res/debian/changelog is the release record: its newest entry gives the release date of the man
# pages.

include(GNUInstallDirs)

set(PLAINLEAF_DEBIAN_DIR ${CMAKE_SOURCE_DIR}/res/debian)

# The newest entry's trailer: " -- Name <mail>  Wed, 16 Dec 2026 00:00:00 +0000".
file(STRINGS ${PLAINLEAF_DEBIAN_DIR}/changelog plainleaf_trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT plainleaf_trailer MATCHES "^ -- (.+ <[^>]+>)  [A-Za-z]+, ([0-9]+) ([A-Za-z]+) ([0-9]+) ")
  message(FATAL_ERROR "res/debian/changelog: no entry trailer with maintainer and date")
endif()
set(PLAINLEAF_MAINTAINER "${CMAKE_MATCH_1}")
set(plainleaf_month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND plainleaf_month_names "${CMAKE_MATCH_3}" plainleaf_month)
math(EXPR plainleaf_month "${plainleaf_month} + 1" OUTPUT_FORMAT DECIMAL)
if(plainleaf_month LESS 1)
  message(FATAL_ERROR "res/debian/changelog: unknown month ${CMAKE_MATCH_3}")
endif()
string(LENGTH "${CMAKE_MATCH_2}" plainleaf_day_digits)
set(plainleaf_day "${CMAKE_MATCH_2}")
if(plainleaf_day_digits EQUAL 1)
  set(plainleaf_day "0${plainleaf_day}")
endif()
if(plainleaf_month LESS 10)
  set(plainleaf_month "0${plainleaf_month}")
endif()
set(PLAINLEAF_RELEASE_DATE "${CMAKE_MATCH_4}-${plainleaf_month}-${plainleaf_day}")

set(plainleaf_programs)
if(TARGET plainleaf-cli)
  list(APPEND plainleaf_programs plainleaf-cli)
endif()
if(TARGET plainleaf)
  list(APPEND plainleaf_programs plainleaf)  # its binary, icon and desktop entry: res/CMakeLists.txt
endif()
if(TARGET plainleaf-cli)
  install(TARGETS plainleaf-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# Man pages with version and date filled in, compressed the way Debian keeps them (-n: no name
# or time stamp inside, so that the package's bytes depend on its sources only).
set(plainleaf_man_outputs)
foreach(program IN LISTS plainleaf_programs)
  set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
  configure_file(${CMAKE_SOURCE_DIR}/docs/man/${program}.1.in ${page} @ONLY)
  add_custom_command(OUTPUT ${page}.gz
                     COMMAND gzip -9 -n -f -k ${page}
                     DEPENDS ${page}
                     COMMENT "Compressing man page ${program}(1)"
                     VERBATIM)
  list(APPEND plainleaf_man_outputs ${page}.gz)
endforeach()
add_custom_target(plainleaf_man_pages ALL DEPENDS ${plainleaf_man_outputs})
install(FILES ${plainleaf_man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Bash completion, loaded on demand by the command's name: one file, reached under both names.
set(plainleaf_completion_dir ${CMAKE_BINARY_DIR}/completion)
file(MAKE_DIRECTORY ${plainleaf_completion_dir})
configure_file(${CMAKE_SOURCE_DIR}/res/completion/plainleaf-cli ${plainleaf_completion_dir}/plainleaf-cli COPYONLY)
set(plainleaf_completion_files ${plainleaf_completion_dir}/plainleaf-cli)
if(TARGET plainleaf)
  file(CREATE_LINK plainleaf-cli ${plainleaf_completion_dir}/plainleaf SYMBOLIC)
  list(APPEND plainleaf_completion_files ${plainleaf_completion_dir}/plainleaf)
endif()
install(FILES ${plainleaf_completion_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

if(PLAINLEAF_BUILD_TESTS)
  add_subdirectory(${CMAKE_SOURCE_DIR}/tests/packaging ${CMAKE_BINARY_DIR}/tests/packaging)
endif()
