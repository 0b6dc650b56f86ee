# The Windows installer and the portable archive, made by the cross build:
#   Plainleaf-Setup-<version>.exe   (makensis, from res/windows/plainleaf.nsi)
#   Plainleaf-<version>-portable.zip (the programs and a short readme in one folder, with the
#                                     library: plainleaf.dll beside them, include/ and lib/)
# Both land in the build folder beside the programs: the dialog (winapp/) and the command line.
# The installer holds the programs only; the library is for programs that link it, which take it
# from the archive.

set(PLAINLEAF_SETUP ${PROJECT_BINARY_DIR}/Plainleaf-Setup-${PROJECT_VERSION}.exe)
set(PLAINLEAF_PORTABLE_ZIP ${PROJECT_BINARY_DIR}/Plainleaf-${PROJECT_VERSION}-portable.zip)
set(plainleaf_windows_programs plainleaf-cli plainleaf)

# What goes out is the programs without their debugging information (a tenth of their size),
# stripped once into a folder of their own for both the installer and the archive.
set(plainleaf_release_dir ${PROJECT_BINARY_DIR}/release)
set(plainleaf_release_files)
foreach(program IN LISTS plainleaf_windows_programs)
  set(file ${plainleaf_release_dir}/${program}.exe)
  add_custom_command(OUTPUT ${file}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${plainleaf_release_dir}
                     COMMAND ${CMAKE_STRIP} --strip-all -o ${file} $<TARGET_FILE:${program}>
                     DEPENDS ${program}
                     COMMENT "Stripping ${program}.exe for the installer and the portable archive"
                     VERBATIM)
  list(APPEND plainleaf_release_files ${file})
endforeach()

# The library without its debugging information; its import library as it was linked.
set(plainleaf_release_dll ${plainleaf_release_dir}/plainleaf.dll)
add_custom_command(OUTPUT ${plainleaf_release_dll}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${plainleaf_release_dir}
                   COMMAND ${CMAKE_STRIP} --strip-unneeded -o ${plainleaf_release_dll} $<TARGET_FILE:plainleaf_shared>
                   DEPENDS plainleaf_shared
                   COMMENT "Stripping plainleaf.dll for the portable archive"
                   VERBATIM)

# The portable archive: one folder named with the version, so that unpacking it beside an older
# one replaces nothing. Its files are dated with the release date rather than the build's.
set(plainleaf_portable_name Plainleaf-${PROJECT_VERSION})
set(plainleaf_portable_stage ${PROJECT_BINARY_DIR}/portable)
set(plainleaf_portable_readme ${PROJECT_BINARY_DIR}/portable-readme.txt)
configure_file(${CMAKE_SOURCE_DIR}/res/windows/readme.txt ${plainleaf_portable_readme}
               @ONLY NEWLINE_STYLE CRLF)
add_custom_command(OUTPUT ${PLAINLEAF_PORTABLE_ZIP}
                   COMMAND ${CMAKE_COMMAND} -E rm -rf ${plainleaf_portable_stage}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${plainleaf_portable_stage}/${plainleaf_portable_name}
                   COMMAND ${CMAKE_COMMAND} -E copy ${plainleaf_release_files}
                           ${plainleaf_portable_stage}/${plainleaf_portable_name}/
                   COMMAND ${CMAKE_COMMAND} -E copy ${plainleaf_portable_readme}
                           ${plainleaf_portable_stage}/${plainleaf_portable_name}/readme.txt
                   COMMAND ${CMAKE_COMMAND} -E copy ${plainleaf_release_dll}
                           ${plainleaf_portable_stage}/${plainleaf_portable_name}/
                   COMMAND ${CMAKE_COMMAND} -E make_directory
                           ${plainleaf_portable_stage}/${plainleaf_portable_name}/include/plainleaf
                           ${plainleaf_portable_stage}/${plainleaf_portable_name}/lib
                   COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/include/plainleaf/plainleaf.h
                           ${plainleaf_portable_stage}/${plainleaf_portable_name}/include/plainleaf/
                   COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_LINKER_FILE:plainleaf_shared>
                           ${plainleaf_portable_stage}/${plainleaf_portable_name}/lib/
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${plainleaf_portable_stage}/${plainleaf_portable_name}/opencc
                   COMMAND ${CMAKE_COMMAND} -E copy ${PLAINLEAF_OPENCC_FILES}
                           ${plainleaf_portable_stage}/${plainleaf_portable_name}/opencc/
                   COMMAND ${CMAKE_COMMAND} -E rm -f ${PLAINLEAF_PORTABLE_ZIP}
                   COMMAND ${CMAKE_COMMAND} -E chdir ${plainleaf_portable_stage}
                           ${CMAKE_COMMAND} -E tar cf ${PLAINLEAF_PORTABLE_ZIP} --format=zip
                           --mtime=${PLAINLEAF_RELEASE_DATE} ${plainleaf_portable_name}
                   DEPENDS ${plainleaf_release_files} ${plainleaf_portable_readme} ${plainleaf_release_dll}
                           ${PROJECT_SOURCE_DIR}/include/plainleaf/plainleaf.h plainleaf_shared ${PLAINLEAF_OPENCC_FILES}
                   COMMENT "Packing ${PLAINLEAF_PORTABLE_ZIP}"
                   VERBATIM)
add_custom_target(plainleaf_portable ALL DEPENDS ${PLAINLEAF_PORTABLE_ZIP})

find_program(PLAINLEAF_MAKENSIS makensis)
if(NOT PLAINLEAF_MAKENSIS)
  message(STATUS "makensis not found (Debian package nsis): the installer is not built")
  return()
endif()
set(plainleaf_nsis_script ${CMAKE_SOURCE_DIR}/res/windows/plainleaf.nsi)
# The installer and uninstaller wear the program's icon, which winapp/ draws for plainleaf.exe.
get_directory_property(plainleaf_winapp_res DIRECTORY ${PROJECT_SOURCE_DIR}/winapp
                       DEFINITION PLAINLEAF_RES_DIR)
# OpenCC's dictionaries, file by file, so that the uninstaller removes exactly what was installed.
set(plainleaf_opencc_nsh ${PROJECT_BINARY_DIR}/opencc-files.nsh)
set(plainleaf_opencc_install "!macro PLAINLEAF_OPENCC_INSTALL\n  SetOutPath \"$INSTDIR\\opencc\"\n")
set(plainleaf_opencc_uninstall "!macro PLAINLEAF_OPENCC_UNINSTALL\n")
foreach(file IN LISTS PLAINLEAF_OPENCC_FILES)
  get_filename_component(name ${file} NAME)
  string(APPEND plainleaf_opencc_install "  File \"${file}\"\n")
  string(APPEND plainleaf_opencc_uninstall "  Delete \"$INSTDIR\\opencc\\${name}\"\n")
endforeach()
string(APPEND plainleaf_opencc_install "  SetOutPath \"$INSTDIR\"\n!macroend\n")
string(APPEND plainleaf_opencc_uninstall "  RMDir \"$INSTDIR\\opencc\"\n!macroend\n")
file(WRITE ${plainleaf_opencc_nsh} "${plainleaf_opencc_install}${plainleaf_opencc_uninstall}")
set(plainleaf_nsis_defines
    -DPLAINLEAF_OPENCC_NSH=${plainleaf_opencc_nsh}
    -DPLAINLEAF_VERSION=${PROJECT_VERSION}
    -DPLAINLEAF_PUBLISHER=${CPACK_PACKAGE_VENDOR}
    -DPLAINLEAF_OUTFILE=${PLAINLEAF_SETUP}
    -DPLAINLEAF_CLI=${plainleaf_release_dir}/plainleaf-cli.exe
    -DPLAINLEAF_DIALOG=${plainleaf_release_dir}/plainleaf.exe
    -DPLAINLEAF_ICON=${plainleaf_winapp_res}/plainleaf.ico)
# -WX: a warning (a missing file, a mistyped define) fails the build instead of a wrong installer.
add_custom_command(OUTPUT ${PLAINLEAF_SETUP}
                   COMMAND ${PLAINLEAF_MAKENSIS} -V2 -WX -INPUTCHARSET UTF8 ${plainleaf_nsis_defines}
                           ${plainleaf_nsis_script}
                   DEPENDS ${plainleaf_release_files} ${plainleaf_nsis_script} ${PLAINLEAF_OPENCC_FILES}
                   COMMENT "Making ${PLAINLEAF_SETUP}"
                   VERBATIM)
add_custom_target(plainleaf_installer ALL DEPENDS ${PLAINLEAF_SETUP})

# Installed and uninstalled silently under Wine, in a prefix of the test's own that lasts for
# its run only.
if(PLAINLEAF_BUILD_TESTS)
  add_test(NAME windows_installer
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/windows/installer-test.sh ${PROJECT_VERSION}
                   ${PLAINLEAF_SETUP} ${PLAINLEAF_PORTABLE_ZIP} $<TARGET_FILE:plainleaf-cli>
                   ${PROJECT_SOURCE_DIR}/../shared/corpus/pandoc-epub3-hongloumeng-01-20.epub
                   ${PROJECT_BINARY_DIR}/wine-setup)
  set_tests_properties(windows_installer PROPERTIES TIMEOUT 600)
endif()
