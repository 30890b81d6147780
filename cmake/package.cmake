# The Debian package (make package): what `cmake --install` lays out, under
# /usr, with what Debian asks of a package beside the programs (packaging/):
# a manual page per program made from its own --help, the copyright file and
# the changelog. Its dependencies are worked out from the programs' libraries
# by dpkg-shlibdeps; what the programs load by other means is named here.
# `make package` runs lintian on the result and fails on any warning.

# The manual pages: help2man reads each program's --help (no display needed;
# packaging/man/help_text.sh gives it the usage as one line) and adds the
# NAME, EXAMPLES and other sections of packaging/man/<program>.h2m.
find_program(ORVY_HELP2MAN help2man)
orvy_require("${ORVY_HELP2MAN}" "help2man" help2man)
find_program(ORVY_GZIP gzip)
orvy_require("${ORVY_GZIP}" "gzip" gzip)
set(orvy_man_pages)
foreach(program IN ITEMS orvy_gui morse_render orvy_lessons orvy_voice orvy_setup)
  if(NOT TARGET ${program})
    continue()
  endif()
  set(include ${PROJECT_SOURCE_DIR}/packaging/man/${program}.h2m)
  set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${ORVY_HELP2MAN} --no-info --no-discard-stderr
            "--version-string=${program} ${PROJECT_VERSION}"
            "--source=${PROJECT_NAME} ${PROJECT_VERSION}" --include=${include}
            --help-option=$<TARGET_FILE:${program}> --output=${page}
            ${PROJECT_SOURCE_DIR}/packaging/man/help_text.sh
    COMMAND ${ORVY_GZIP} -9nf ${page}
    DEPENDS ${program} ${include} ${PROJECT_SOURCE_DIR}/packaging/man/help_text.sh
    COMMENT "Manual page of ${program}"
    VERBATIM)
  list(APPEND orvy_man_pages ${page}.gz)
endforeach()
add_custom_target(orvy_man_pages ALL DEPENDS ${orvy_man_pages})
install(FILES ${orvy_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The copyright file and the changelog, which the package's version must match.
set(ORVY_PACKAGE_RELEASE 1)
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog orvy_changelog_top LIMIT_COUNT 1)
if(NOT orvy_changelog_top MATCHES "^ditmark \\(${PROJECT_VERSION}-${ORVY_PACKAGE_RELEASE}\\) ")
  message(FATAL_ERROR "packaging/changelog starts with '${orvy_changelog_top}': its first "
                      "entry must be for ${PROJECT_VERSION}-${ORVY_PACKAGE_RELEASE}")
endif()
set(orvy_changelog ${CMAKE_BINARY_DIR}/changelog.Debian.gz)
add_custom_command(OUTPUT ${orvy_changelog}
  COMMAND ${ORVY_GZIP} -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > ${orvy_changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(orvy_changelog ALL DEPENDS ${orvy_changelog})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${orvy_changelog}
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/ditmark)
# lintian's overrides: only what packaging/README.md explains.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ditmark)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ditmark)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ORVY_PACKAGE_RELEASE})
set(CPACK_PACKAGE_VENDOR WEXLOR)
set(CPACK_PACKAGE_CONTACT "WEXLOR <ditmark@wexlor.invalid>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.wexlor.com/ditmark/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Morse lessons of the TORVEK club as audio for the phone")
# One line of the control file per line here (CPack does not wrap them).
set(CPACK_PACKAGE_DESCRIPTION
    "Ditmark keys the TORVEK club's practice groups and lesson texts as Morse,
adds spoken answers from a neural voice, writes tagged MP3 files with cover
art and sends them to the VLC app on a phone over Wi-Fi.

The desktop application is orvy_gui; the tools morse_render, orvy_lessons,
orvy_voice and orvy_setup share its modules.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_SOURCE_DIR}/build)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The programs without their symbols; no debug-symbol package is made.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# ONNX Runtime comes inside the package, so no other package provides it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${ORVY_ONNXRUNTIME_PREFIX}/lib)
# Loaded at run time rather than linked: espeak-ng's phoneme data, and Qt's
# platform plugin without which the window cannot open.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "espeak-ng-data")
if(ORVY_WITH_GUI)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", qt6-qpa-plugins")
endif()
include(CPack)

# The package test unpacks the newest package (nothing is installed into the
# system) and runs the tools from it. It runs after `make package`, in the
# release tree; the test trees leave it out (label package).
add_test(NAME package_runs_from_unpacked_deb
         COMMAND ${PROJECT_SOURCE_DIR}/tests/package/package_test.sh ${CPACK_PACKAGE_DIRECTORY}
                 ${PROJECT_SOURCE_DIR}/tests/fixtures)
set_tests_properties(package_runs_from_unpacked_deb PROPERTIES LABELS package TIMEOUT 300)
