# The Debian package (make package): what `cmake --install` lays out, under
# /usr. Its dependencies are worked out from the programs' libraries by
# dpkg-shlibdeps; what the programs load by other means is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ditmark)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR WEXLOR)
set(CPACK_PACKAGE_CONTACT "WEXLOR <ditmark@wexlor.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Morse lessons of the TORVEK club as audio for the phone")
set(CPACK_PACKAGE_DESCRIPTION
    "Ditmark keys the TORVEK club's practice groups and lesson texts as Morse, adds spoken \
answers from a neural voice, writes tagged MP3 files with cover art and sends them to the \
VLC app on a phone over WiFi. The desktop application is orvy_gui; the tools morse_render, \
orvy_lessons, orvy_voice and orvy_setup share its modules.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_SOURCE_DIR}/build)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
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
