# Installation of everything besides the programs, the icon and the desktop entry (cli/ and
# res/CMakeLists.txt), and the Debian package built from that installation:
#   cmake --install build [--prefix DIR]
#   cpack -G DEB --config build/CPackConfig.cmake -B OUT-DIR
# makes three packages, one per install component: plainleaf_<version>_<arch>.deb (the programs,
# which link the core statically), libplainleaf1_... (the shared library) and libplainleaf-dev_...
# (its header, the .so link, the pkg-config file and the CMake package).
#
# res/debian/changelog is the release record: its newest entry gives the release date of the man
# pages and the AppStream metadata and the package's maintainer. Its version must equal the
# project's, which the packaging test checks.

include(GNUInstallDirs)

set(PLAINLEAF_APPSTREAM_ID org.plainleaf.Plainleaf)
set(PLAINLEAF_DEBIAN_DIR ${CMAKE_SOURCE_DIR}/res/debian)
set(PLAINLEAF_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/plainleaf)  # Debian's place, by package name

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
  if(NOT WIN32)
    list(APPEND plainleaf_programs plainleaf-slurm)
  endif()
endif()
if(TARGET plainleaf)
  list(APPEND plainleaf_programs plainleaf)
endif()

# Man pages with version and date filled in, compressed the way Debian keeps them (-n: no name
# or time stamp inside, so that the package's bytes depend on its sources only): the English
# pages in docs/man/ and man1/, the Chinese ones in docs/man/zh_CN/ and zh_CN/man1/. groff breaks
# lines at spaces only, which Chinese prose has few of; a Chinese page gets a break point (\:)
# after each full-width punctuation mark and before each opening parenthesis, so that its lines
# break there.
set(plainleaf_man_outputs)
foreach(language IN ITEMS en zh_CN)
  set(folder "")
  if(NOT language STREQUAL "en")
    set(folder "${language}/")
  endif()
  set(pages)
  foreach(program IN LISTS plainleaf_programs)
    set(source ${CMAKE_SOURCE_DIR}/docs/man/${folder}${program}.1.in)
    if(NOT EXISTS ${source})
      continue()
    endif()
    set(page ${CMAKE_BINARY_DIR}/man/${folder}${program}.1)
    file(READ ${source} text)
    if(folder)
      foreach(mark "，" "。" "、" "：" "；" "）")
        string(REPLACE "${mark}" "${mark}\\:" text "${text}")
      endforeach()
      string(REPLACE "（" "\\:（" text "${text}")
    endif()
    file(CONFIGURE OUTPUT ${page} CONTENT "${text}" @ONLY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    add_custom_command(OUTPUT ${page}.gz
                       COMMAND gzip -9 -n -f -k ${page}
                       DEPENDS ${page}
                       COMMENT "Compressing man page ${folder}${program}(1)"
                       VERBATIM)
    list(APPEND pages ${page}.gz)
  endforeach()
  install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/${folder}man1)
  list(APPEND plainleaf_man_outputs ${pages})
endforeach()
add_custom_target(plainleaf_man_pages ALL DEPENDS ${plainleaf_man_outputs})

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

if(TARGET plainleaf)
  set(plainleaf_metainfo ${CMAKE_BINARY_DIR}/${PLAINLEAF_APPSTREAM_ID}.metainfo.xml)
  configure_file(${CMAKE_SOURCE_DIR}/res/plainleaf.metainfo.xml.in ${plainleaf_metainfo} @ONLY)
  install(FILES ${plainleaf_metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

# The package's own documents: copyright as it is, the changelog compressed (a native package).
set(plainleaf_changelog_gz ${CMAKE_BINARY_DIR}/debian/changelog.gz)
add_custom_command(OUTPUT ${plainleaf_changelog_gz}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/debian
                   COMMAND gzip -9 -n -c ${PLAINLEAF_DEBIAN_DIR}/changelog > ${plainleaf_changelog_gz}
                   DEPENDS ${PLAINLEAF_DEBIAN_DIR}/changelog
                   COMMENT "Compressing the package changelog")
add_custom_target(plainleaf_package_changelog ALL DEPENDS ${plainleaf_changelog_gz})
install(FILES ${PLAINLEAF_DEBIAN_DIR}/copyright ${plainleaf_changelog_gz} DESTINATION ${PLAINLEAF_DOC_DIR})
# Every package carries them, under its own name.
install(FILES ${PLAINLEAF_DEBIAN_DIR}/copyright ${plainleaf_changelog_gz}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/libplainleaf1 COMPONENT library)
install(FILES ${PLAINLEAF_DEBIAN_DIR}/copyright ${plainleaf_changelog_gz}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/libplainleaf-dev COMPONENT development)

# The Debian package. Dependencies on shared libraries come from dpkg-shlibdeps; the dialog also
# needs Qt's platform plugins (only recommended by Qt itself) and reads Chinese, hence a CJK font.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME plainleaf)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Plainleaf developers")
set(CPACK_PACKAGE_CONTACT "${PLAINLEAF_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PLAINLEAF_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs library development)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME plainleaf)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libplainleaf1)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libplainleaf-dev)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# The runtime package says what it provides (a shlibs file; only a package with a shared library
# gets one) and has ldconfig run through dpkg's trigger. CPack also writes maintainer scripts
# that call ldconfig themselves, which lintian warns of (maintscript-calls-ldconfig): harmless,
# and CPack has no switch for it.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${PLAINLEAF_DEBIAN_DIR}/libplainleaf1/triggers)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libplainleaf1 (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SHLIBDEPS OFF)
if(TARGET plainleaf)
  set(CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS "qt6-qpa-plugins")
  set(CPACK_DEBIAN_PROGRAMS_PACKAGE_RECOMMENDS
      "fonts-noto-cjk | fonts-wqy-microhei | fonts-wqy-zenhei, qt6-translations-l10n")
endif()
# Each package's description begins with its synopsis line. (No CPACK_PACKAGE_DESCRIPTION_SUMMARY:
# CPack would put that one line in front of every package's description.)
set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION "convert EPUB e-books into plain-text files
Plainleaf turns an EPUB e-book into one text file: every chapter in reading
order, read in whatever encoding the book uses (UTF-8, UTF-16, GBK and the
other legacy code pages of real books). The book information and the table of
contents can go at the head of the text.
.
The package holds a small dialog, plainleaf, for one book at a time, and the
command line plainleaf-cli, which converts whole folders of books on every
core and writes UTF-16 files or UTF-8 to standard output; plainleaf-slurm
converts a library on a Slurm cluster as a job array.")
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION "EPUB e-books to plain text, as a shared library
Plainleaf turns an EPUB e-book into plain text: every chapter in reading
order, read in whatever encoding the book uses. This library gives programs
its conversion through a C interface: a book to a file or to a buffer, its
chapters one at a time, its metadata. Conversions may run on any number of
threads at once.
.
This package holds the shared library.")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "EPUB e-books to plain text, as a shared library - development files
Plainleaf turns an EPUB e-book into plain text: every chapter in reading
order, read in whatever encoding the book uses. This library gives programs
its conversion through a C interface: a book to a file or to a buffer, its
chapters one at a time, its metadata. Conversions may run on any number of
threads at once.
.
This package holds the header, a pkg-config file and a CMake package for
programs that link the library.")
# The Python module for Debian's python3, whose compiled half is built for one Python version and
# links the library of libplainleaf1 (found for dpkg-shlibdeps in the build folder).
if(TARGET plainleaf_python)
  list(APPEND CPACK_COMPONENTS_ALL python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-plainleaf)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  # plainleaf.dask, the library on a Dask cluster, needs Dask's distributed scheduler.
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS python3-distributed)
  set(plainleaf_python_version ${PLAINLEAF_PYTHON_VERSION_MAJOR}.${PLAINLEAF_PYTHON_VERSION_MINOR})
  math(EXPR plainleaf_python_next "${PLAINLEAF_PYTHON_VERSION_MINOR} + 1")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "libplainleaf1 (= ${PROJECT_VERSION}), python3 (>= ${plainleaf_python_version}~), python3 (<< ${PLAINLEAF_PYTHON_VERSION_MAJOR}.${plainleaf_python_next})")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR})
  install(FILES ${PLAINLEAF_DEBIAN_DIR}/copyright ${plainleaf_changelog_gz}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/python3-plainleaf COMPONENT python)
  set(CPACK_DEBIAN_PYTHON_DESCRIPTION "EPUB e-books to plain text, as a Python module
Plainleaf turns an EPUB e-book into plain text: every chapter in reading
order, read in whatever encoding the book uses. This module gives Python
programs its conversion in-process: plainleaf.convert() for a book's text,
convert_file() for the bytes the command line writes, chapters() for one
chapter at a time, metadata() for what the book says of itself. Conversions
release the GIL, so a thread pool converts books on every core.")
endif()
include(CPack)

# The Debian package, its man pages and the bash completion are Linux's; the checks run there.
if(PLAINLEAF_BUILD_TESTS AND NOT WIN32)
  add_subdirectory(${CMAKE_SOURCE_DIR}/tests/packaging ${CMAKE_BINARY_DIR}/tests/packaging)
endif()
